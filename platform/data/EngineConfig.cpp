/*
 * Reads database aliases, the default directory and the server password from the engine's INI
 * file. alias() and standardPath() both get the file from configuration(), which checks its
 * permissions before any value is used, and interbasePassword() goes through alias(). No result is
 * kept here, so each call builds a new TIniFile and repeats the check.
 */
#include "platform/data/EngineConfig.h"

#include "platform/text/Exceptions.h"
#include "platform/text/IniFile.h"

#include <QFileInfo>

namespace plat {

namespace {

// A value that no settings file holds, to tell a missing key from an empty one.
const QString kMissing = QStringLiteral("\x01missing\x01");

const char* const kAliasKeys[] = {"DRIVER", "SERVER NAME", "USER NAME", "ODBC DSN", "PATH"};

bool readableByOthers(const QString& path) {
    // Either bit is enough: mode 640 counts as readable by others, mode 600 does not.
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    return p & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// The configuration, refused as a whole when other users can read a password in it,
// whichever section holds the password.
TIniFile configuration() {
    TIniFile ini(EngineConfig::path());
    if (readableByOthers(ini.fileName()) && ini.containsKey(QStringLiteral("PASSWORD")))
        throw EDatabaseError(
            QStringLiteral("The engine configuration %1 holds a password but other users can read it; "
                           "make it readable by its owner only (chmod 600)")
                .arg(ini.fileName()),
            EDatabaseError::Kind::ConnectionFailed);
    return ini;
}

} // namespace

QString EngineConfig::path() {
    const QString fromEnvironment = qEnvironmentVariable("QUINDELMAR_ENGINE_CONF");
    return fromEnvironment.isEmpty() ? QStringLiteral("/etc/quindelmar/engine.conf") : fromEnvironment;
}

// An alias exists when its section holds at least one of the keys read here, even with an empty
// value; a section with only other keys gives nullopt.
std::optional<EngineConfig::Alias> EngineConfig::alias(const QString& name) {
    const TIniFile ini = configuration();
    Alias result;
    result.name = name;
    bool present = false;
    for (const char* key : kAliasKeys) {
        const QString value = ini.readString(name, QLatin1String(key), kMissing);
        if (value == kMissing)
            continue;
        present = true;
        // The driver is upper-cased, so "odbc" matches "ODBC"; the other values keep their case.
        if (QLatin1String(key) == QLatin1String("DRIVER"))
            result.driver = value.toUpper();
        else
            result.settings << QLatin1String(key) + QLatin1Char('=') + value;
    }
    const QString password = ini.readString(name, QStringLiteral("PASSWORD"), kMissing);
    if (password != kMissing) {
        present = true;
        result.password = password;
    }
    if (!present)
        return std::nullopt;
    return result;
}

QString EngineConfig::standardPath() {
    return configuration().readString(QStringLiteral("STANDARD"), QStringLiteral("PATH"), QString());
}

QString EngineConfig::interbasePassword() {
    const std::optional<Alias> poravi = alias(QStringLiteral("Poravi"));
    // An empty PASSWORD falls back to the environment like a missing alias, but a refused file
    // throws before the environment is read.
    if (poravi && !poravi->password.isEmpty())
        return poravi->password;
    return qEnvironmentVariable("ISC_PASSWORD");
}

} // namespace plat
