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

// Index of the column named `name` (case-insensitive), or -1.
int columnIndex(const QSqlRecord& record, const QString& name);
// Throws the type-mismatch error when the column cannot hold the field.
void checkType(const TField& field, const QSqlField& column);
// The field type a column of a run-time query gets.
TFieldType typeOf(const QSqlField& column);
// A value ready to bind for the field's column.
QVariant bindable(const TField& field, const QVariant& value, SqlDbms dbms);
// Throws EDatabaseError with the engine's message, of the kind the error is.
[[noreturn]] void raise(const QSqlError& error, const SqlDialect& dialect);
// Runs a prepared statement, throwing EDatabaseError with the engine's message.
void exec(QSqlQuery& query, const SqlDialect& dialect);
void execText(QSqlQuery& query, const QString& sql, const SqlDialect& dialect);
// Reads every row of an executed query into the store, columns[i] giving the result
// column of data field i; `keep` filters rows (may be empty).
void readRows(QSqlQuery& query, RowStore& store, const std::vector<int>& columns,
              const std::function<bool(const std::vector<QVariant>&)>& keep = {});

} // namespace sqlaccess
} // namespace plat
