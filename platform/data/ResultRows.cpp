#include "platform/data/ResultRows.h"

#include "platform/data/RowStore.h"
#include "platform/data/SqlAccess.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace plat {

namespace {

constexpr int kBatchRows = 256;

} // namespace

ResultRows::ResultRows(QSqlDatabase connection, QSqlQuery query, SqlDialect dialect, std::vector<int> columns,
                       Accept accept)
    : m_query(std::move(query)), m_connection(std::move(connection)), m_sql(m_query->lastQuery()),
      m_binds(m_query->boundValues()), m_dialect(dialect), m_columns(std::move(columns)),
      m_accept(std::move(accept)) {
    m_parkTimer.setSingleShot(true);
    m_parkTimer.setInterval(0);
    QObject::connect(&m_parkTimer, &QTimer::timeout, &m_parkTimer, [this] { park(); });
}

ResultRows::~ResultRows() = default;

void ResultRows::start(RowStore& store) {
    read(store);
}

void ResultRows::fetchMore(RowStore& store) {
    if (m_ended)
        return;
    if (m_parked)
        resume();
    read(store);
}

void ResultRows::read(RowStore& store) {
    const sqlaccess::ReadResult result =
        sqlaccess::readRows(*m_query, store, m_columns, kBatchRows, m_accept);
    m_consumed += result.consumed;
    if (result.ended) {
        m_ended = true;
        m_parkTimer.stop();
        m_query.reset();
        return;
    }
    m_lastRow.assign(size_t(m_query->record().count()), {}); // the query stands on that row
    for (size_t i = 0; i < m_lastRow.size(); ++i)
        m_lastRow[i] = m_query->value(int(i));
    if (QCoreApplication::instance())
        m_parkTimer.start();
}

void ResultRows::park() {
    if (m_ended || m_parked)
        return;
    m_query.reset();
    m_parked = true;
}

void ResultRows::resume() {
    m_parked = false;
    // Past the rows read before, as many as before, when the row read last stands there.
    execute();
    if (m_consumed == 0 || (stepOver(m_consumed) && atLastRow()))
        return;
    // Rows that others added or removed meanwhile have shifted it: on after the row read last,
    // found again by its values; without it (changed or removed), after as many rows as before.
    execute();
    for (qint64 i = 1; m_query->next(); ++i) {
        if (atLastRow()) {
            m_consumed = i;
            return;
        }
    }
    execute();
    if (!stepOver(m_consumed)) {
        m_ended = true;
        m_query.reset();
    }
}

void ResultRows::execute() {
    m_query.emplace(m_connection);
    m_query->setForwardOnly(true);
    m_query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (m_binds.isEmpty()) {
        sqlaccess::execText(*m_query, m_sql, m_dialect);
    } else {
        sqlaccess::prepare(*m_query, m_sql, m_dialect);
        for (const QVariant& v : m_binds)
            m_query->addBindValue(v);
        sqlaccess::exec(*m_query, m_dialect);
    }
}

bool ResultRows::stepOver(qint64 rows) {
    for (qint64 i = 0; i < rows; ++i)
        if (!m_query->next())
            return false;
    return true;
}

bool ResultRows::atLastRow() const {
    for (size_t i = 0; i < m_lastRow.size(); ++i)
        if (m_query->value(int(i)) != m_lastRow[i])
            return false;
    return true;
}

} // namespace plat
