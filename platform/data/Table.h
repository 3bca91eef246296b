#pragma once

#include "platform/data/Dataset.h"

#include <QStringList>

class QSqlQuery;

namespace plat {

// A table of the database, its rows in the order of the index fields, optionally limited
// to the current row of a master data source.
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

protected:
    void fetchRows() override;
    std::vector<QVariant> storeInserted(const std::vector<QVariant>& values,
                                        const std::vector<bool>& assigned) override;
    void storeUpdated(const std::vector<QVariant>& oldValues,
                      const std::vector<QVariant>& newValues) override;
    void storeDeleted(const std::vector<QVariant>& values) override;
    void initNewRow() override;
    int placeOf(const std::vector<QVariant>& values, int fallback) const override;

private:
    class MasterLink;
    QStringList indexFields() const;
    QStringList primaryKey() const;
    // " WHERE key = ? ..." for the row of `values`, its key values added to `binds`.
    QString keyCondition(const std::vector<QVariant>& values, QVariantList& binds) const;
    void checkKeyPresent(const std::vector<QVariant>& values,
                         const std::vector<QVariant>* oldValues = nullptr) const;
    void run(QSqlQuery& query, const QString& sql, const QVariantList& binds) const;
    void masterChanged();
    QString m_tableName;
    QString m_indexFieldNames;
    QString m_filter;
    QStringList m_masterFields;
    std::unique_ptr<MasterLink> m_masterLink;
    mutable QStringList m_primaryKey;
    QVariantList m_masterKey;
};

} // namespace plat
