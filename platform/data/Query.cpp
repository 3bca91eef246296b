/*
 * Runs an SQL text and supplies its rows, passed through a client-side filter if one is on.
 * Editing the text closes the query first, while changing an active filter reloads an open one.
 * openRows executes the statement, matches the data fields to result columns by name, and hands
 * the running query, the column numbers and the filter to a ResultRows that does the reading.
 */
#include "platform/data/Query.h"

#include "platform/data/Database.h"
#include "platform/data/QueryFilter.h"
#include "platform/data/ResultRows.h"
#include "platform/data/RowStore.h"
#include "platform/data/SqlAccess.h"
#include "platform/text/Exceptions.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace plat {

TQuery::TQuery(QString name) : TDataSet(std::move(name)) {
    setReadOnly(true);
}

TQuery::~TQuery() = default;

// Comes before each edit of m_sql, so that open rows do not stay beside a text they were not read
// with.
void TQuery::changed() {
    close();
}

void TQuery::setSql(const QStringList& lines) {
    changed();
    m_sql = lines;
}

void TQuery::setSqlLine(int index, const QString& text) {
    changed();
    m_sql[index] = text;
}

void TQuery::removeSqlLine(int index) {
    changed();
    m_sql.removeAt(index);
}

void TQuery::insertSqlLine(int index, const QString& text) {
    changed();
    m_sql.insert(index, text);
}

void TQuery::appendSqlLine(const QString& text) {
    changed();
    m_sql.append(text);
}

// With filtering off the text is only stored; it takes effect once setFiltered turns it on.
void TQuery::setFilter(const QString& condition) {
    m_filterText = condition;
    if (m_filtered)
        filterChanged();
}

void TQuery::setFiltered(bool on) {
    if (m_filtered == on)
        return;
    m_filtered = on;
    filterChanged();
}

// An open query shows the rows of the new filter from the first one on: it runs again and
// reads no further than its first rows (no search for the row that was current).
void TQuery::filterChanged() {
    if (!active())
        return;
    checkBrowseMode();
    reload();
    notify(&TDataLink::dataSetChanged);
}

std::unique_ptr<RowSource> TQuery::openRows() {
    TDatabase& db = database();
    const SqlDialect& dialect = db.dialect();
    QSqlQuery query(db.connection());
    // Has to be set before the statement runs to take effect; it spares the driver from caching
    // rows for moving backwards.
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    sqlaccess::execText(query, m_sql.join(QLatin1Char('\n')), dialect);
    const QSqlRecord record = query.record();
    // Must come before the matching below, which goes through dataFields().
    if (dataFields().empty())
        for (int i = 0; i < record.count(); ++i)
            addDynamicField(record.fieldName(i), sqlaccess::typeOf(record.field(i)), 0);
    const QStringList names = sqlaccess::columnNames(record);
    std::vector<int> columns;
    // Entry i of columns belongs to data field i: fields B, A over a result A, B give 1, 0. The
    // filter below relies on the same order when it returns values[i].
    for (TField* field : dataFields()) {
        const int column = sqlaccess::columnIndex(names, field->fieldName());
        if (column < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field->fieldName()));
        columns.push_back(column);
    }
    ResultRows::Accept accept;
    // A blank condition means no filter; the parser would reject it, as it expects at least one
    // comparison.
    if (m_filtered && !m_filterText.trimmed().isEmpty()) {
        // Shared because std::function needs a copyable callable, and QueryFilter owns its tree
        // through a unique_ptr.
        auto filter = std::make_shared<QueryFilter>(m_filterText);
        accept = [this, filter](const std::vector<QVariant>& values) {
            return filter->accepts([&](const QString& name) {
                const std::vector<TField*>& fields = dataFields();
                for (size_t i = 0; i < fields.size(); ++i)
                    if (fields[i]->fieldName().compare(name, Qt::CaseInsensitive) == 0)
                        return values[i];
                // Raised while rows are read, when the evaluation first reaches the unknown name,
                // not when the filter is parsed.
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
            });
        };
    }
    return std::make_unique<ResultRows>(db.connection(), std::move(query), dialect, std::move(columns),
                                        std::move(accept));
}

} // namespace plat
