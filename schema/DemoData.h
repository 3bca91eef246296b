#pragma once

#include "platform/data/Database.h"

#include <QSqlDatabase>

namespace schema {

// Fills freshly created tables with a fixed demonstration data set: the company, groups and
// suppliers (10 and 20, or one per 500 and one per 100 products when that is more), the
// price table, the customer number 0, `products` catalogue products (codes "000001" upward,
// one digit wider from a million on, so that text order stays number order) with stock and
// order movements, and three provisional formulas (00001 with its made product, the
// catalogue's last product). With fewer than 10 products there are no formulas. The same
// call always writes the same rows.
// One transaction; throws plat::EDatabaseError (and rolls back) when an insert fails.
void fillDemo(QSqlDatabase& db, plat::SqlDbms dbms, int products = 300);

} // namespace schema
