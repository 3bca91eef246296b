#include "platform/data/ResultRows.h"

#include "platform/data/RowStore.h"
#include "platform/data/SqlAccess.h"

#include <QCoreApplication>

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
    } else if (QCoreApplication::instance()) {
        m_parkTimer.start();
    }
}

void ResultRows::park() {
    if (m_ended || m_parked)
        return;
    m_query.reset();
    m_parked = true;
}

void ResultRows::resume() {
    m_parked = false;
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
    // Past the rows read before (rows that others added or removed meanwhile shift them).
    for (qint64 i = 0; i < m_consumed; ++i) {
        if (!m_query->next()) {
            m_ended = true;
            m_query.reset();
            return;
        }
    }
}

} // namespace plat
