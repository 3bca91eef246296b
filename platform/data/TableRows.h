#pragma once

#include "platform/data/Database.h"
#include "platform/data/RowSource.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace plat {

class TField;

// The rows of a table in the order of its key columns, read a batch at a time from any key
// onwards or backwards. Each batch is a short query of its own: nothing stays open between
// two reads, and every read sees the table as it is at that moment.
class TableRows : public RowSource {
public:
    struct Select {
        QString table;
        std::vector<const TField*> fields; // the data fields, in the store's column order
        QStringList conditions;            // always on: the filter, the master key
        QVariantList binds;                // values of their placeholders
        std::vector<int> orderColumns;     // store columns of the order; unique as a whole
    };
    TableRows(TDatabase& database, Select select);

    void start(RowStore& store) override;
    bool canFetchMore() const override { return !m_atEnd; }
    void fetchMore(RowStore& store) override;
    bool canFetchEarlier() const override { return !m_atStart; }
    int fetchEarlier(RowStore& store) override;
    bool fetchLast(RowStore& store) override;

    // Reads into the (empty) store from the first row whose order key is at or after `key`
    // (strictly after it when not inclusive); `key` may give the first order columns only.
    void startAt(RowStore& store, const std::vector<QVariant>& key, bool inclusive);
    // The order key of a row of the store.
    std::vector<QVariant> keyOf(const RowStore& store, int row) const;
    const std::vector<int>& orderColumns() const { return m_select.orderColumns; }
    // The first row in order that meets `condition` (its placeholders bound to `binds`) and
    // `accept`, or none.
    using Accept = std::function<bool(const std::vector<QVariant>& values)>;
    std::optional<std::vector<QVariant>> firstWhere(const QString& condition, const QVariantList& binds,
                                                    const Accept& accept);

private:
    struct Part {
        QString condition;
        QVariantList binds;
    };
    enum class Direction { Forward, Backward };
    // Conditions, read one after the other, for the rows after / before a key.
    std::vector<Part> after(const std::vector<QVariant>& key, bool inclusive) const;
    std::vector<Part> before(const std::vector<QVariant>& key, bool inclusive) const;
    QString lexical(size_t level, const std::vector<QVariant>& key, bool inclusive, Direction direction,
                    QVariantList& binds) const;
    QVariant bindable(size_t level, const QVariant& value) const;
    QString column(size_t level) const;
    // Appends up to `rows` rows meeting the parts in turn, in the direction's order; returns
    // how many.
    int read(RowStore& store, Direction direction, const std::vector<Part>& parts, int rows);
    int readPart(RowStore& store, Direction direction, const Part& part, int rows);
    void noteKeys(const RowStore& store);

    TDatabase& m_database;
    Select m_select;
    QString m_selectList;
    bool m_atStart = true;
    bool m_atEnd = true;
    // The first and last keys read, the anchors when the store has lost its rows.
    std::vector<QVariant> m_firstKey;
    std::vector<QVariant> m_lastKey;
};

} // namespace plat
