/*
 * Runs SQL through Qt, turns failures into EDatabaseError and maps between column types and field
 * types. Statements executed by exec(), execText() and execFetchingAll() pass through run(), which
 * shows the wait indicator, limits lock waits where needed and hands errors to raise(). A prepared
 * statement goes through prepare() first, then has its values bound, then is executed; readRows()
 * afterwards moves its rows into a RowStore. No state is kept between calls: the query object
 * carries it.
 */
#include "platform/data/SqlAccess.h"

#include "platform/data/Database.h"
#include "platform/data/LockWaitLimit.h"
#include "platform/data/RowStore.h"
#include "platform/data/WaitIndicator.h"
#include "platform/text/Exceptions.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <optional>

namespace plat::sqlaccess {

namespace {

bool isNumberType(int id) {
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Bool counts as whole here, so a boolean column can serve an Integer field.
bool isWholeNumberType(int id) {
    return isNumberType(id) && id != QMetaType::Double && id != QMetaType::Float;
}

QString typeName(TFieldType type) {
    switch (type) {
    case TFieldType::String:
        return QStringLiteral("String");
    case TFieldType::Float:
        return QStringLiteral("Float");
    case TFieldType::Integer:
        return QStringLiteral("Integer");
    case TFieldType::Currency:
        return QStringLiteral("Currency");
    case TFieldType::DateTime:
        return QStringLiteral("DateTime");
    case TFieldType::AutoInc:
        return QStringLiteral("AutoInc");
    }
    return {};
}

// The platform's word for what a column holds.
QString columnTypeName(const QSqlField& column) {
    const int id = column.metaType().id();
    if (isWholeNumberType(id))
        return typeName(TFieldType::Integer);
    if (isNumberType(id))
        return typeName(TFieldType::Float);
    if (id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime)
        return typeName(TFieldType::DateTime);
    if (id == QMetaType::QString || id == QMetaType::QChar)
        return typeName(TFieldType::String);
    if (id == QMetaType::QByteArray)
        return QStringLiteral("Blob");
    return QStringLiteral("Unknown");
}

// Prefers the database's own words and falls back on Qt's combined text when the database gave
// none.
QString engineMessage(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// Statements that take row locks, and so may wait for another user's.
bool takesLocks(const QString& sql) {
    // The verb decides for writes, while WITH LOCK is looked for in the whole text because such a
    // statement starts with SELECT.
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0);
    return verb.compare(QLatin1String("INSERT"), Qt::CaseInsensitive) == 0 ||
           verb.compare(QLatin1String("UPDATE"), Qt::CaseInsensitive) == 0 ||
           verb.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) == 0 ||
           sql.contains(QLatin1String("WITH LOCK"), Qt::CaseInsensitive);
}

// Runs one statement with the wait indicator shown and its lock wait limited.
template <class Run> void run(QSqlQuery& query, const QString& sql, const SqlDialect& dialect, Run&& runIt) {
    // The indicator and the limit both live until this function is left, by return or by
    // exception, so `runIt` must do all the work that may block.
    WaitIndicator::Scope waiting;
    std::optional<LockWaitLimit> limit;
    if (takesLocks(sql))
        limit.emplace(query.driver());
    if (runIt())
        return;
    // Asked before raise(), so that a wait that was cut short is reported as such and not with the
    // engine's message for the interrupted statement.
    if (limit && limit->expired())
        throw EDatabaseError(
            QStringLiteral("The data is locked by another user: gave up after waiting %1 seconds")
                .arg(kLockWaitMilliseconds / 1000));
    raise(query.lastError(), dialect);
}

} // namespace

QStringList columnNames(const QSqlRecord& record) {
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// When several columns share a name, the first one wins.
int columnIndex(const QStringList& names, const QString& name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TFieldType typeOf(const QSqlField& column) {
    const int id = column.metaType().id();
    if (id == QMetaType::Int || id == QMetaType::Short || id == QMetaType::UShort || id == QMetaType::Bool)
        return TFieldType::Integer;
    // These types can hold more than the int that RowStore returns for Integer columns: 3000000000
    // would not fit, but a double holds it exactly. Doubles are exact for whole numbers up to
    // 2^53.
    if (id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::UInt)
        return TFieldType::Float;
    if (isNumberType(id))
        return TFieldType::Float;
    if (id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime)
        return TFieldType::DateTime;
    // Whatever is left, byte arrays included, is treated as text.
    return TFieldType::String;
}

// Compares declared types and reads no values. It accepts more than typeOf() would choose: a
// 64-bit column may serve an Integer field, for example, although typeOf() makes it Float.
void checkType(const TField& field, const QSqlField& column) {
    const int id = column.metaType().id();
    const bool number = isNumberType(id);
    const bool text = id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
    const bool dateTime = id == QMetaType::QDateTime || id == QMetaType::QDate;
    bool ok = true;
    switch (field.dataType()) {
    case TFieldType::String:
        ok = text;
        break;
    case TFieldType::Float:
    case TFieldType::Currency:
        ok = number;
        break;
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        // A fraction would be rounded away.
        ok = isWholeNumberType(id);
        break;
    case TFieldType::DateTime:
        // SQLite keeps date-times as text.
        ok = dateTime || text;
        break;
    }
    if (!ok)
        throw EDatabaseError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                                 .arg(field.fieldName(), typeName(field.dataType()), columnTypeName(column)));
}

// A null is bound with the type of the field, so the driver still learns what kind of parameter it
// is. Other values are converted to that same type.
QVariant bindable(const TField& field, const QVariant& value, SqlDbms dbms) {
    const bool null = !value.isValid() || value.isNull();
    switch (field.dataType()) {
    case TFieldType::String:
        return null ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString());
    case TFieldType::Float:
    case TFieldType::Currency:
        return null ? QVariant(QMetaType::fromType<double>()) : QVariant(value.toDouble());
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        return null ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toInt());
    case TFieldType::DateTime:
        // Written in the 19-character layout that RowStore's fast reader understands. Fractions of
        // a second are dropped: 07:08:09.250 is bound as 07:08:09.
        if (dbms == SqlDbms::SQLite)
            return null ? QVariant(QMetaType::fromType<QString>())
                        : QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return null ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(value.toDateTime());
    }
    return value;
}

// The dialect is asked because each engine reports these errors in its own way. Key violations are
// tested first, and an error that is neither kind stays General.
void raise(const QSqlError& error, const SqlDialect& dialect) {
    EDatabaseError::Kind kind = EDatabaseError::Kind::General;
    if (dialect.isKeyViolation(error))
        kind = EDatabaseError::Kind::KeyViolation;
    else if (dialect.isLockConflict(error))
        kind = EDatabaseError::Kind::LockConflict;
    throw EDatabaseError(engineMessage(error), kind);
}

QSqlRecord tableColumns(const QSqlDatabase& connection, const QString& tableName, const SqlDialect& dialect) {
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    // The condition is never true, so no rows come back, yet the result still describes its
    // columns.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(tableName);
    WaitIndicator::Scope waiting;
    if (!query.exec(sql)) {
        if (dialect.isMissingTable(query.lastError()))
            throw EDatabaseError(QStringLiteral("Table '%1' not found").arg(tableName));
        raise(query.lastError(), dialect);
    }
    return query.record();
}

void prepare(QSqlQuery& query, const QString& sql, const SqlDialect& dialect) {
    WaitIndicator::Scope waiting;
    if (!query.prepare(sql))
        raise(query.lastError(), dialect);
}

// The statement must have been prepared on this query: lastQuery() supplies its text, from which
// run() tells whether locks are involved.
void exec(QSqlQuery& query, const SqlDialect& dialect) {
    run(query, query.lastQuery(), dialect, [&] { return query.exec(); });
}

void execText(QSqlQuery& query, const QString& sql, const SqlDialect& dialect) {
    run(query, sql, dialect, [&] { return query.exec(sql); });
}

int execFetchingAll(QSqlQuery& query, const SqlDialect& dialect) {
    int rows = 0;
    // The rows are fetched inside the callback, so waits during next() fall under the same
    // indicator and lock limit as the execution itself.
    run(query, query.lastQuery(), dialect, [&] {
        if (!query.exec())
            return false;
        while (query.next())
            ++rows;
        // next() returns false at the end and on an error alike; the last error tells the two
        // apart.
        return query.lastError().type() == QSqlError::NoError;
    });
    return rows;
}

// Goes on from the query's current position, so repeated calls read successive batches. `columns`
// may not be longer than the store's column count, because its entries index `values`.
ReadResult readRows(QSqlQuery& query, RowStore& store, const std::vector<int>& columns, int maxRows,
                    const std::function<bool(const std::vector<QVariant>&)>& keep) {
    WaitIndicator::Scope waiting;
    ReadResult result;
    std::vector<QVariant> values(size_t(store.columnCount())); // columns beyond the result stay null
    // The limit is tested before the next row is taken, so no row is fetched and then lost. When
    // 50 rows are asked for and exactly 50 exist, `ended` stays false, and the following call
    // stores none and sets it.
    while (maxRows < 0 || result.stored < maxRows) {
        if (!query.next()) {
            const QSqlError error = query.lastError();
            if (error.isValid() && error.type() != QSqlError::NoError)
                throw EDatabaseError(engineMessage(error));
            result.ended = true;
            break;
        }
        // Counted before the filter runs. With maxRows 2 and the second of three rows rejected,
        // `stored` is 2 and `consumed` is 3; a caller that must find its place in the result again
        // needs the latter.
        ++result.consumed;
        // The store converts what it packs; the filter sees the values converted.
        for (size_t i = 0; i < columns.size(); ++i)
            values[i] = query.value(columns[i]);
        if (keep)
            for (size_t i = 0; i < columns.size(); ++i) {
                const TFieldType type = store.columnType(int(i));
                // Texts of date-times (SQLite) go to the store as they are.
                if (values[i].metaType().id() != QMetaType::QString || type != TFieldType::DateTime)
                    values[i] = RowStore::normalised(type, values[i]);
            }
        // Rejected rows do not count towards maxRows, so a strict filter may read far more rows
        // than it stores.
        if (!keep || keep(values)) {
            store.append(values);
            ++result.stored;
        }
    }
    return result;
}

} // namespace plat::sqlaccess
