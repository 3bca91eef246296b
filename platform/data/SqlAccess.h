#pragma once

#include "platform/data/Database.h"
#include "platform/data/Field.h"

#include <functional>

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace plat {

class RowStore;

// Helpers shared by the table and the query.
namespace sqlaccess {

// The names of a record's columns, in order.
QStringList columnNames(const QSqlRecord& record);
// Index of the column named `name` (case-insensitive) among `names`, or -1.
int columnIndex(const QStringList& names, const QString& name);
// Throws the type-mismatch error when the column cannot hold the field.
void checkType(const TField& field, const QSqlField& column);
// The field type a column of a run-time query gets.
TFieldType typeOf(const QSqlField& column);
// A value ready to bind for the field's column.
QVariant bindable(const TField& field, const QVariant& value, SqlDbms dbms);
// Throws EDatabaseError with the engine's message, of the kind the error is.
[[noreturn]] void raise(const QSqlError& error, const SqlDialect& dialect);
// The columns of a table, as a query over it reports them. Throws EDatabaseError with the
// engine's message when the table cannot be read ("Table '...' not found" only when the
// engine says that it does not exist).
QSqlRecord tableColumns(const QSqlDatabase& connection, const QString& tableName, const SqlDialect& dialect);
// Prepares a statement, throwing EDatabaseError with the engine's message.
void prepare(QSqlQuery& query, const QString& sql, const SqlDialect& dialect);
// Runs a prepared statement, throwing EDatabaseError with the engine's message.
// While a statement runs the wait indicator shows; a write waits for locks at most
// kLockWaitMilliseconds.
void exec(QSqlQuery& query, const SqlDialect& dialect);
void execText(QSqlQuery& query, const QString& sql, const SqlDialect& dialect);
// Runs a prepared statement and fetches all its rows: for a statement that takes its
// locks row by row as they are fetched (Firebird's SELECT ... WITH LOCK). Returns the rows.
int execFetchingAll(QSqlQuery& query, const SqlDialect& dialect);
// What readRows() read.
struct ReadResult {
    int stored = 0;      // rows put into the store
    qint64 consumed = 0; // rows taken from the result, kept or not
    bool ended = false;  // the result has no more rows
};
// Reads rows of an executed query into the store until `maxRows` are stored (all when
// negative), columns[i] giving the result column of data field i; `keep` filters rows
// (may be empty). Throws EDatabaseError when reading fails.
ReadResult readRows(QSqlQuery& query, RowStore& store, const std::vector<int>& columns, int maxRows = -1,
                    const std::function<bool(const std::vector<QVariant>&)>& keep = {});

} // namespace sqlaccess
} // namespace plat
