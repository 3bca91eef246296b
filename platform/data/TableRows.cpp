/*
 * Reads a table in batches of at most 256 rows, each placed by key values in the WHERE clause
 * instead of by an open cursor. after() and before() turn a key into one or two conditions,
 * lexical() compares the key column by column, and read() runs the conditions in turn through
 * readPart() until the batch is full. start() or startAt() comes first; the fetch methods then
 * extend or replace the store's rows. A short batch marks that end of the table as reached, and
 * the outermost keys are kept as anchors.
 */
#include "platform/data/TableRows.h"

#include "platform/data/Field.h"
#include "platform/data/RowStore.h"
#include "platform/data/SqlAccess.h"

namespace plat {

namespace {

// A batch with fewer rows than this means the table is exhausted in that direction. A table of
// exactly 256 rows needs one more, empty read before its end is known.
constexpr int kBatchRows = 256;

bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

std::vector<TFieldType> columnTypes(const RowStore& store) {
    std::vector<TFieldType> types;
    for (int i = 0; i < store.columnCount(); ++i)
        types.push_back(store.columnType(i));
    return types;
}

} // namespace

TableRows::TableRows(TDatabase& database, Select select) : m_database(database), m_select(std::move(select)) {
    QStringList names;
    for (const TField* field : m_select.fields)
        names << field->fieldName();
    // The column order must stay that of the fields, because readPart() stores result column i in
    // store column i.
    m_selectList = names.join(QStringLiteral(", "));
}

QString TableRows::column(size_t level) const {
    return m_select.fields[size_t(m_select.orderColumns[level])]->fieldName();
}

QVariant TableRows::bindable(size_t level, const QVariant& value) const {
    const TField& field = *m_select.fields[size_t(m_select.orderColumns[level])];
    return sqlaccess::bindable(field, value, m_database.dialect().dbms());
}

std::vector<QVariant> TableRows::keyOf(const RowStore& store, int row) const {
    std::vector<QVariant> key;
    for (int column : m_select.orderColumns)
        key.push_back(store.value(row, column));
    return key;
}

// The rows after (or before) `key` from order column `level` on, nulls sorting first:
// "c > k OR (c = k AND <the same from the next column>)".
QString TableRows::lexical(size_t level, const std::vector<QVariant>& key, bool inclusive,
                           Direction direction, QVariantList& binds) const {
    // For order columns A, B and the key (5, 7), forward and not inclusive, this yields "(A > ? OR
    // (A = ? AND B > ?))" with 5, 5, 7 bound.
    const QString c = column(level);
    const QVariant& k = key[level];
    const bool last = level + 1 == key.size();
    const bool forward = direction == Direction::Forward;
    QString beyond; // strictly after (before) k in this column
    if (isNull(k)) {
        // Every non-null value lies after a null and nothing lies before it, hence the condition
        // that is never true.
        beyond = forward ? c + QStringLiteral(" IS NOT NULL") : QStringLiteral("1 = 0");
    } else {
        // Going backward, nulls must be asked for by name: in SQL "c < ?" does not hold for a
        // null.
        beyond = forward ? c + QStringLiteral(" > ?") : QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(c);
        // Placeholders are positional, so values are appended in the order in which their question
        // marks appear in the text.
        binds << bindable(level, k);
    }
    // Leaving out equality in the last column is what keeps the anchor row itself out of the next
    // batch.
    if (last && !inclusive)
        return beyond;
    QString equal = isNull(k) ? c + QStringLiteral(" IS NULL") : c + QStringLiteral(" = ?");
    if (!isNull(k))
        binds << bindable(level, k);
    if (!last)
        equal += QStringLiteral(" AND ") + lexical(level + 1, key, inclusive, direction, binds);
    return QStringLiteral("(%1 OR (%2))").arg(beyond, equal);
}

// Split on the first column so that each part can start from an index position.
std::vector<TableRows::Part> TableRows::after(const std::vector<QVariant>& key, bool inclusive) const {
    const QString c = column(0);
    if (isNull(key[0])) {
        std::vector<Part> parts;
        // With a single order column, every null row equals the key, so an exclusive read skips
        // them all. For the key (null, 3) the parts are "A IS NULL AND B > ?", then "A IS NOT
        // NULL".
        if (key.size() > 1 || inclusive) {
            Part nulls{c + QStringLiteral(" IS NULL"), {}};
            if (key.size() > 1)
                nulls.condition +=
                    QStringLiteral(" AND ") + lexical(1, key, inclusive, Direction::Forward, nulls.binds);
            parts.push_back(nulls);
        }
        parts.push_back({c + QStringLiteral(" IS NOT NULL"), {}});
        return parts;
    }
    // The ">=" adds nothing to the result, as lexical() already implies it; it gives the database
    // a plain range on the first column.
    Part part{c + QStringLiteral(" >= ?"), {bindable(0, key[0])}};
    part.condition += QStringLiteral(" AND ") + lexical(0, key, inclusive, Direction::Forward, part.binds);
    return {part};
}

std::vector<TableRows::Part> TableRows::before(const std::vector<QVariant>& key, bool inclusive) const {
    const QString c = column(0);
    if (isNull(key[0])) {
        // No part at all makes read() return 0, which fetchEarlier() takes as the start of the
        // table.
        if (key.size() == 1 && !inclusive)
            return {};
        Part nulls{c + QStringLiteral(" IS NULL"), {}};
        if (key.size() > 1)
            nulls.condition +=
                QStringLiteral(" AND ") + lexical(1, key, inclusive, Direction::Backward, nulls.binds);
        return {nulls};
    }
    // The non-null first column (an index range), then the rows whose first column is null.
    Part part{c + QStringLiteral(" <= ?"), {bindable(0, key[0])}};
    // The key (5, 7), not inclusive, gives "A <= ? AND (A < ? OR (A = ? AND (B < ? OR B IS
    // NULL)))" with 5, 5, 5, 7 bound. A single inclusive column needs only the "<=".
    if (key.size() > 1 || !inclusive) {
        // Collected apart because the text of the later columns is built before the values that
        // precede it are bound.
        QVariantList binds;
        const QString rest =
            key.size() > 1 ? lexical(1, key, inclusive, Direction::Backward, binds) : QString();
        part.condition += QStringLiteral(" AND (%1 < ?").arg(c);
        part.binds << bindable(0, key[0]);
        if (key.size() > 1) {
            part.condition += QStringLiteral(" OR (%1 = ? AND %2)").arg(c, rest);
            part.binds << bindable(0, key[0]);
            part.binds += binds;
        }
        part.condition += QLatin1Char(')');
    }
    // Nulls sort first, so a backward read reaches them last.
    return {part, {c + QStringLiteral(" IS NULL"), {}}};
}

int TableRows::readPart(RowStore& store, Direction direction, const Part& part, int rows) {
    const SqlDialect& dialect = m_database.dialect();
    QStringList conditions = m_select.conditions;
    if (!part.condition.isEmpty())
        conditions << part.condition;
    QString sql = QStringLiteral("SELECT ") + m_selectList + QStringLiteral(" FROM ") + m_select.table;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    QStringList order;
    // Descending order brings the rows nearest the anchor first, so the row limit cuts off the
    // distant ones.
    for (size_t i = 0; i < m_select.orderColumns.size(); ++i)
        order << (direction == Direction::Forward ? column(i) : column(i) + QStringLiteral(" DESC"));
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    sql = dialect.selectFirst(sql, rows);

    QSqlQuery query(m_database.connection());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    sqlaccess::prepare(query, sql, dialect);
    // The standing conditions come first in the WHERE clause, so their values are bound before
    // those of the part.
    for (const QVariant& v : m_select.binds)
        query.addBindValue(v);
    for (const QVariant& v : part.binds)
        query.addBindValue(v);
    sqlaccess::exec(query, dialect);
    std::vector<int> columns;
    for (size_t i = 0; i < m_select.fields.size(); ++i)
        columns.push_back(int(i));
    return sqlaccess::readRows(query, store, columns, rows).stored;
}

int TableRows::read(RowStore& store, Direction direction, const std::vector<Part>& parts, int rows) {
    int count = 0;
    for (const Part& part : parts) {
        if (count >= rows)
            break;
        // A later part gets only the room left: after 10 rows from the first, the second may add
        // 246.
        count += readPart(store, direction, part, rows - count);
    }
    return count;
}

void TableRows::noteKeys(const RowStore& store) {
    // An empty store leaves the previous anchors in place, so reading can go on from where the
    // rows were.
    if (store.size() == 0)
        return;
    m_firstKey = keyOf(store, 0);
    m_lastKey = keyOf(store, store.size() - 1);
}

void TableRows::start(RowStore& store) {
    const int count = read(store, Direction::Forward, {Part{}}, kBatchRows);
    m_atStart = true;
    m_atEnd = count < kBatchRows;
    noteKeys(store);
}

void TableRows::startAt(RowStore& store, const std::vector<QVariant>& key, bool inclusive) {
    const int count = read(store, Direction::Forward, after(key, inclusive), kBatchRows);
    // Rows may exist before the key; only a backward read can tell.
    m_atStart = false;
    m_atEnd = count < kBatchRows;
    // When no row follows the key, the key itself becomes the anchor, so that fetchEarlier() can
    // still read back from it.
    if (store.size() > 0)
        noteKeys(store);
    else
        m_firstKey = m_lastKey = key;
}

void TableRows::fetchMore(RowStore& store) {
    if (m_atEnd)
        return;
    const std::vector<QVariant> anchor = store.size() > 0 ? keyOf(store, store.size() - 1) : m_lastKey;
    const std::vector<Part> parts = anchor.empty() ? std::vector<Part>{Part{}} : after(anchor, false);
    // Continuing strictly after the anchor relies on the order columns being unique together:
    // further rows with the same key would be skipped.
    const int count = read(store, Direction::Forward, parts, kBatchRows);
    m_atEnd = count < kBatchRows;
    noteKeys(store);
}

int TableRows::fetchEarlier(RowStore& store) {
    if (m_atStart)
        return 0;
    const std::vector<QVariant> anchor = store.size() > 0 ? keyOf(store, 0) : m_firstKey;
    // Backward rows arrive nearest first, the reverse of the store's order, so they are gathered
    // apart before going in front.
    RowStore earlier(columnTypes(store));
    const int count =
        anchor.empty() ? 0 : read(earlier, Direction::Backward, before(anchor, false), kBatchRows);
    m_atStart = count < kBatchRows;
    store.insertRows(0, earlier, true);
    noteKeys(store);
    return count;
}

bool TableRows::fetchLast(RowStore& store) {
    if (m_atEnd)
        return false;
    RowStore last(columnTypes(store));
    const int count = read(last, Direction::Backward, {Part{}}, kBatchRows);
    // The old rows must go: those between them and the last batch were not read, and keeping both
    // would leave a gap.
    store.clear();
    store.insertRows(0, last, true);
    m_atEnd = true;
    m_atStart = count < kBatchRows;
    noteKeys(store);
    return true;
}

std::optional<std::vector<QVariant>> TableRows::firstWhere(const QString& condition,
                                                           const QVariantList& binds, const Accept& accept) {
    std::vector<TFieldType> types;
    for (const TField* field : m_select.fields)
        types.push_back(field->dataType());
    RowStore candidates(types);
    std::vector<QVariant> anchor;
    for (;;) {
        std::vector<Part> parts = anchor.empty() ? std::vector<Part>{Part{}} : after(anchor, false);
        for (Part& part : parts) {
            // The caller's condition stands before the key condition, and its values are put in
            // front likewise.
            part.condition = part.condition.isEmpty()
                                 ? condition
                                 : QStringLiteral("(%1) AND (%2)").arg(condition, part.condition);
            part.binds = binds + part.binds;
        }
        candidates.clear();
        const int count = read(candidates, Direction::Forward, parts, kBatchRows);
        for (int row = 0; row < candidates.size(); ++row) {
            std::vector<QVariant> values = candidates.values(row);
            // Without `accept`, the first row that meets the SQL condition is the answer.
            if (!accept || accept(values))
                return values;
        }
        if (count < kBatchRows)
            return std::nullopt;
        // Refused rows are passed over for good: the next batch begins after the last of them.
        anchor = keyOf(candidates, candidates.size() - 1);
    }
}

} // namespace plat
