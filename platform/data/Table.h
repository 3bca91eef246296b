#pragma once

#include "platform/data/Dataset.h"

#include <QStringList>

class QSqlQuery;

namespace plat {

class TableRows;

// A table of the database, its rows in the order of the index fields (then of the primary
// key), optionally limited to the current row of a master data source. Its rows are read in
// batches from any key onwards or backwards, so that a move, a locate or a key search far
// into a large table reads only the rows around the place it reaches.
class TTable : public TDataSet {
public:
    explicit TTable(QString name);
    ~TTable() override;

    const QString& tableName() const { return m_tableName; }
    void setTableName(const QString& name) { m_tableName = name; }
    // Field names separated by ';'.
    const QString& indexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString& names) { m_indexFieldNames = names; }
    // An always-on condition in SQL syntax ("ENSA = '2'").
    const QString& filter() const { return m_filter; }
    void setFilter(const QString& condition) { m_filter = condition; }
    // Master-detail: the detail's first index fields equal the master's `masterFields`.
    void setMasterSource(TDataSource* master, const QString& masterFields);
    TDataSource* masterSource() const;

    // Moves to the first row whose index key is >= the given values (text cut to the
    // field sizes), or to the last row when every key is smaller.
    void findNearest(const QVariantList& keyValues);

    bool readsByKey() const override { return true; }
    void readByKeys(const TField& keyField, const QVariantList& keys,
                    const std::vector<const TField*>& results,
                    QHash<QString, std::vector<QVariant>>& found) const override;

protected:
    std::unique_ptr<RowSource> openRows() override;
    std::vector<QVariant> storeInserted(const std::vector<QVariant>& values,
                                        const std::vector<bool>& assigned) override;
    void storeUpdated(const std::vector<QVariant>& oldValues,
                      const std::vector<QVariant>& newValues) override;
    void storeDeleted(const std::vector<QVariant>& values) override;
    void initNewRow() override;
    int placePosted(const std::vector<QVariant>& values, int fallback) override;
    std::optional<int> locateFurther(const std::vector<TField*>& fields, const QVariantList& values,
                                     TLocateOptions options) override;
    void reread() override;

private:
    class MasterLink;
    QStringList indexFields() const;
    QStringList primaryKey() const;
    // The primary key's fields, or none when the table has no primary key among the fields.
    std::optional<QStringList> keyFieldsOfTable() const;
    // Where a posted row goes among the rows read, by the order's columns.
    int placeOf(const std::vector<QVariant>& values, int fallback) const;
    int compareOrder(const std::vector<QVariant>& a, const std::vector<QVariant>& b) const;
    // The first `columns` order values of a row.
    std::vector<QVariant> orderKey(const std::vector<QVariant>& values, size_t columns) const;
    // Replaces the rows read by those around the first row at or after `key` in the order (a
    // posted row among them), and returns that row's index (the last row's when none is).
    int readAround(const std::vector<QVariant>& key, const std::vector<QVariant>* posted = nullptr);
    void checkColumns() const;
    // The conditions every row meets: the filter and the master's key; false when there is no
    // master row (and so no row).
    bool rowConditions(QStringList& conditions, QVariantList& binds, QVariantList* masterKey = nullptr) const;
    // " WHERE key = ? ..." for the row of `values`, its key values added to `binds`.
    QString keyCondition(const std::vector<QVariant>& values, QVariantList& binds) const;
    void checkKeyPresent(const std::vector<QVariant>& values,
                         const std::vector<QVariant>* oldValues = nullptr) const;
    void run(QSqlQuery& query, const QString& sql, const QVariantList& binds) const;
    // The master row that a detail row belongs to: table, column and key, and whether it is
    // the master's current row, stored.
    struct MasterRow {
        QString table;
        QString column;
        QString key;
        bool current;
    };
    std::optional<MasterRow> masterRowOf(const std::vector<QVariant>& values) const;
    // Runs `store` for a detail row only while its master row is in the database (checked
    // and locked in the transaction that stores the row).
    void storeUnderMaster(const std::vector<QVariant>& values, const std::function<void()>& store);
    std::vector<QVariant> insertRow(const std::vector<QVariant>& values, const std::vector<bool>& assigned);
    void updateRow(const std::vector<QVariant>& oldValues, const std::vector<QVariant>& newValues);
    // " AND column = ? ..." (or IS NULL) for the row's other columns as they were read.
    QString asReadCondition(const std::vector<QVariant>& values, QVariantList& binds) const;
    // An update found no row as it was read: says whether it was changed or deleted.
    [[noreturn]] void refuseStale(const std::vector<QVariant>& values) const;
    void masterChanged();
    // The detail shows no rows: what belongs to the master's current row could not be read.
    void showNoRows();
    // The source while it reads by key, else none.
    TableRows* keyedRows() const;
    QString m_tableName;
    QString m_indexFieldNames;
    QString m_filter;
    QStringList m_masterFields;
    std::unique_ptr<MasterLink> m_masterLink;
    mutable QStringList m_primaryKey;
    QVariantList m_masterKey;
    std::vector<int> m_orderSlots;
};

} // namespace plat
