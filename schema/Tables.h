#pragma once

#include "platform/data/Database.h"

#include <QSqlDatabase>
#include <QStringList>

namespace schema {

// The tables of the shared database that the program reads and writes, in creation order.
QStringList tableNames();

// Creates every table with its keys, defaults and indexes on an open connection.
// Throws plat::EDatabaseError with the database's message when a statement fails.
void createTables(QSqlDatabase& db, plat::SqlDbms dbms);

// Drops those of the tables that exist (indexes go with them).
void dropTables(QSqlDatabase& db, plat::SqlDbms dbms);

} // namespace schema
