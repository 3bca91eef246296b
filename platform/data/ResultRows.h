#pragma once

#include "platform/data/Database.h"
#include "platform/data/RowSource.h"

#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace plat {

// The rows of an executed SELECT, read a batch at a time as they are needed. When the event
// loop runs again the result is let go, so that it holds no lock on the database between two
// user actions; the next read runs the statement again and goes on after the row read last.
class ResultRows : public RowSource {
public:
    using Accept = std::function<bool(const std::vector<QVariant>& values)>;

    // `query` has been executed on `connection` (a prepared one with its bound values);
    // columns[i] is the result column of the store's column i; `accept` filters rows (may be
    // empty).
    ResultRows(QSqlDatabase connection, QSqlQuery query, SqlDialect dialect, std::vector<int> columns,
               Accept accept = {});
    ~ResultRows() override;

    void start(RowStore& store) override;
    bool canFetchMore() const override { return !m_ended; }
    void fetchMore(RowStore& store) override;

    // Lets the result go now; the next read runs the statement again.
    void park();

private:
    void read(RowStore& store);
    void resume();
    void execute();
    bool stepOver(qint64 rows); // false at the end of the result
    bool atLastRow() const;     // the current row holds the values of the row consumed last

    // Let go as soon as it has ended or is parked: an open query keeps a transaction of its
    // own (Firebird) or a lock on the file (SQLite).
    std::optional<QSqlQuery> m_query;
    QSqlDatabase m_connection;
    QString m_sql;
    QVariantList m_binds;
    SqlDialect m_dialect;
    std::vector<int> m_columns;
    Accept m_accept;
    qint64 m_consumed = 0;           // result rows taken so far, accepted or not
    std::vector<QVariant> m_lastRow; // every column of the row consumed last
    bool m_ended = false;
    bool m_parked = false;
    QTimer m_parkTimer;
};

} // namespace plat
