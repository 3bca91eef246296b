/*
 * Turns two settings into the driver or alias, parameter lines and isolation of a connection, then
 * puts them on a closed database object. Reading and applying are separate steps: the setup passes
 * between them as a plain value, and opening the database is left to the caller.
 */
#include "schema/Connection.h"

#include "platform/data/EngineConfig.h"
#include "platform/text/IniFile.h"

namespace schema {

ConnectionSetup connectionSetupFromSettings(const QString& iniFileName) {
    const plat::TIniFile ini(iniFileName);
    const QString tipo =
        ini.readString(QStringLiteral("BDados"), QStringLiteral("Tipo"), QStringLiteral("Standard"));
    const QString caminho = ini.readString(QStringLiteral("BDados"), QStringLiteral("Caminho"),
                                           QStringLiteral("C:\\Sistemas\\Dados"));

    ConnectionSetup setup;
    if (tipo == u"Standard") {
        setup.driverName = QStringLiteral("STANDARD");
        setup.params << QStringLiteral("PATH=") + caminho << QStringLiteral("DEFAULT DRIVER=PARADOX")
                     << QStringLiteral("ENABLE BCD=FALSE");
        // The other kinds keep the struct's default, ReadCommitted.
        setup.isolation = plat::TTransIsolation::DirtyRead;
    } else if (tipo == u"Interbase") {
        setup.aliasName = QStringLiteral("Poravi");
        setup.params << QStringLiteral("SERVER NAME=") + caminho << QStringLiteral("USER NAME=SYSDBA")
                     << QStringLiteral("password=") + plat::EngineConfig::interbasePassword();
    } else if (tipo == u"MSSQL") {
        // For this kind Caminho is an alias name, not a folder or server.
        setup.aliasName = caminho;
        setup.params << QStringLiteral("USER NAME=sa");
    } else {
        setup.driverName = QStringLiteral("STANDARD");
    }
    return setup;
}

void applyConnectionSetup(plat::TDatabase& db, const ConnectionSetup& setup) {
    db.close();
    db.params().clear();
    // The Interbase and MSSQL kinds leave the driver name empty, which selects the alias here.
    if (setup.driverName.isEmpty())
        db.setAliasName(setup.aliasName);
    else
        db.setDriverName(setup.driverName);
    db.params() << setup.params;
    db.setTransIsolation(setup.isolation);
}

} // namespace schema
