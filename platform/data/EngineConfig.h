#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace plat {

// The database engine's configuration of the workstation: an INI file named by the
// environment variable QUINDELMAR_ENGINE_CONF, else /etc/quindelmar/engine.conf.
//
//   [STANDARD]            defaults of the driver STANDARD
//   PATH=/srv/dados       directory used when the connection gives no PATH
//
//   [Poravi]              an alias: one section per alias name
//   DRIVER=INTERBASE      INTERBASE (Firebird) or ODBC (an ODBC data source, e.g. SQL Server)
//   SERVER NAME=host:/path/db.fdb
//   USER NAME=SYSDBA
//   PASSWORD=...          a file holding a password in any section must be readable by
//                         its owner alone, else the whole file is refused
//   ODBC DSN=Vendas       ODBC: the data source name (default: the alias name)
class EngineConfig {
public:
    static QString path();

    struct Alias {
        QString name;
        QString driver;       // "INTERBASE" or "ODBC", upper case
        QStringList settings; // "NAME=value" lines in file order (PASSWORD excluded)
        QString password;     // empty when none is configured
    };
    // The alias, or nothing when the configuration has no such section.
    // Both throw EDatabaseError when the file holds a password and group or others can read it.
    static std::optional<Alias> alias(const QString& name);
    static QString standardPath();

    // The password of the InterBase/Firebird server: the PASSWORD of the alias "Poravi" in
    // the engine configuration (owner-only file), else the environment's ISC_PASSWORD.
    // Never logged or shown.
    static QString interbasePassword();
};

} // namespace plat
