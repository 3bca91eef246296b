#pragma once

#include "platform/data/Database.h"

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace testsupport {

// The database kinds the tests run against:
//  - SQLite:   the driver STANDARD with PATH= a temporary directory holding dados.db;
//  - Firebird: the alias "Poravi" on the server database named by the environment variable
//              QUINDELMAR_TEST_FB_DATABASE (host:path of an existing test database that the
//              tests may empty; user and password from ISC_USER / ISC_PASSWORD; see
//              scripts/firebird-test-server.sh);
//  - Odbc:     the alias "TesteODBC" over a private unixODBC set-up whose data source
//              "QuindelmarTest" is a SQLite file, through the SQLite ODBC driver.
//
// All Firebird tests share that one database: register every test that uses
// DbKind::Firebird with `quindelmar_add_test(... LOCKS firebird)` so CTest never runs two
// of them at once.
enum class DbKind { SQLite, Firebird, Odbc };

// The kinds this machine can run: SQLite always, Firebird when QUINDELMAR_TEST_FB_DATABASE is
// set, ODBC when the SQLite ODBC driver is installed. With QUINDELMAR_TEST_REQUIRE_ALL=1 a
// missing kind fails the calling test (call it from a test or _data function).
QList<DbKind> availableKinds();
QString kindName(DbKind kind);

// In a _data function: a column "kind" and one row per available kind, named by kindName().
void addKindRows();
// In a test whose initTestCase_data() called addKindRows(): the kind of the current run.
DbKind globalKind();

// A fresh database of the program's tables (empty), and the connection `Confeccao`
// configured from a settings file the way the program does it, connected.
// Only one TestDatabase may exist at a time (the connection name is fixed).
class TestDatabase {
public:
    explicit TestDatabase(DbKind kind);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    DbKind kind() const { return m_kind; }
    // The connection `Confeccao`.
    plat::TDatabase& database() { return *m_database; }
    // A separate plain Qt connection to the same database, for fixtures and checks.
    QSqlDatabase raw() const;
    // The database system behind raw() (SQLite for the SQLite and ODBC kinds).
    plat::SqlDbms dbms() const { return m_dbms; }
    // Runs one statement on raw(); throws plat::EDatabaseError with the SQL when it fails.
    void exec(const QString& sql);
    // Firebird: the server drops `connection`, as when it stops (raw() stays connected).
    void dropConnection(plat::TDatabase& connection);
    // The temporary directory of this database (settings and configuration files, the
    // SQLite file); removed by the destructor.
    QString dir() const { return m_dir.path(); }

private:
    struct SavedVariable {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    void cleanUp();
    void setEnvironment(const char* name, const QString& value);
    void openRaw(const QString& driver, const QString& databaseName);
    void writeFile(const QString& name, const QString& text, bool ownerOnly = false);

    DbKind m_kind;
    plat::SqlDbms m_dbms = plat::SqlDbms::SQLite;
    QTemporaryDir m_dir;
    QString m_rawName;
    QList<SavedVariable> m_saved;
    std::unique_ptr<plat::TDatabase> m_database;
};

// The message of the database error that `action` throws, or an empty text.
QString errorOf(const std::function<void()>& action);

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::DbKind)
