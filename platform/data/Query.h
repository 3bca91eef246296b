#pragma once

#include "platform/data/Dataset.h"

#include <QStringList>

namespace plat {

// A read-only SQL query. Its fields are the persistent ones declared, or, when none
// is declared, one per result column.
class TQuery : public TDataSet {
public:
    explicit TQuery(QString name);
    ~TQuery() override;

    const QStringList& sql() const { return m_sql; }
    // Changing the text closes the query.
    void setSql(const QStringList& lines);
    void setSqlLine(int index, const QString& text);
    void removeSqlLine(int index);
    void insertSqlLine(int index, const QString& text);
    void appendSqlLine(const QString& text);

    // Client-side filter: conditions "Field = 'text'" / "<>" joined by "and"/"or". Changing
    // it on an open query runs the query again, the cursor on the first row.
    const QString& filter() const { return m_filterText; }
    void setFilter(const QString& condition);
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);

protected:
    std::unique_ptr<RowSource> openRows() override;

private:
    void changed();
    void filterChanged();
    QStringList m_sql;
    QString m_filterText;
    bool m_filtered = false;
};

} // namespace plat
