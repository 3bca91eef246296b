#pragma once

#include "platform/data/Database.h"

#include <QString>
#include <QStringList>

namespace schema {

// How the connection `Confeccao` is to be configured: a driver name or an alias (the
// other one empty), the parameter lines in order, and the transaction isolation.
// The lines of the Interbase kind hold the server password: never log or show them.
struct ConnectionSetup {
    QString driverName;
    QString aliasName;
    QStringList params;
    plat::TTransIsolation isolation = plat::TTransIsolation::ReadCommitted;
};

// Reads Tipo and Caminho of section [BDados] of the settings file and picks the kind
// ("Standard", "Interbase" or "MSSQL", compared exactly; any other text: driver
// STANDARD without lines). A missing file, section or key gives the defaults.
// The Interbase kind throws plat::EDatabaseError when the engine configuration that
// holds the password is readable by others.
ConnectionSetup connectionSetupFromSettings(const QString& iniFileName);

// Disconnects `db`, clears its parameters and applies `setup`; does not connect.
void applyConnectionSetup(plat::TDatabase& db, const ConnectionSetup& setup);

} // namespace schema
