/*
 * Sets up an empty database of a chosen kind and connects to it twice: through a plain Qt
 * connection for fixtures, and through the program's own connection configured from files written
 * here. The constructor opens the plain connection, recreates the tables, writes the configuration
 * and only then opens the program's connection. cleanUp() undoes this in reverse and serves both
 * the destructor and a constructor that fails halfway. The kinds that can run are found by looking
 * at environment variables, installed drivers and known library paths.
 */
#include "tests/support/TestDatabase.h"

#include "platform/text/Exceptions.h"
#include "schema/Connection.h"
#include "schema/Tables.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

namespace testsupport {

namespace {

constexpr char FirebirdVariable[] = "QUINDELMAR_TEST_FB_DATABASE";
// Used both as the section name in odbc.ini and as the data source in engine.conf; the two must
// agree for the connection to be found.
const QString OdbcDsn = QStringLiteral("QuindelmarTest");

// The first path that exists wins; an empty result means that the ODBC kind cannot run.
QString odbcDriverPath() {
    static const char* const candidates[] = {
        "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
        "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
        "/usr/lib/odbc/libsqlite3odbc.so",
        "/usr/local/lib/libsqlite3odbc.so",
    };
    for (const char* path : candidates)
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return {};
}

QString firebirdDatabase() {
    return qEnvironmentVariable(FirebirdVariable);
}

// Gives each plain connection a name of its own, such as testsupport-raw-1 and then
// testsupport-raw-2, because Qt replaces a connection when its name is used again.
int g_rawCounter = 0;

} // namespace

// An optional kind needs two things, its server or driver library and the matching Qt driver. The
// first one found lacking is noted as the reason, and the kind is left out of the result.
QList<DbKind> availableKinds() {
    QList<DbKind> kinds{DbKind::SQLite};
    QStringList missing;
    if (firebirdDatabase().isEmpty())
        missing << QStringLiteral("Firebird (QUINDELMAR_TEST_FB_DATABASE is not set; see "
                                  "scripts/firebird-test-server.sh)");
    else if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        missing << QStringLiteral("Firebird (the Qt driver QIBASE is not installed)");
    else
        kinds << DbKind::Firebird;
    if (odbcDriverPath().isEmpty())
        missing << QStringLiteral("ODBC (the SQLite ODBC driver libsqlite3odbc.so is not installed)");
    else if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        missing << QStringLiteral("ODBC (the Qt driver QODBC is not installed)");
    else
        kinds << DbKind::Odbc;

    // Normally a missing kind is just skipped. With the variable set to 1 the test is marked as
    // failed, yet the list of usable kinds is still returned.
    if (!missing.isEmpty() && qEnvironmentVariable("QUINDELMAR_TEST_REQUIRE_ALL") == u"1")
        QTest::qFail(qPrintable(QStringLiteral(
                                    "QUINDELMAR_TEST_REQUIRE_ALL=1, but these database kinds cannot run: ") +
                                missing.join(QStringLiteral("; "))),
                     __FILE__, __LINE__);
    return kinds;
}

QString kindName(DbKind kind) {
    switch (kind) {
    case DbKind::SQLite:
        return QStringLiteral("SQLite");
    case DbKind::Firebird:
        return QStringLiteral("Firebird");
    case DbKind::Odbc:
        return QStringLiteral("ODBC");
    }
    return {};
}

void addKindRows() {
    QTest::addColumn<DbKind>("kind");
    for (DbKind kind : availableKinds())
        QTest::newRow(qPrintable(kindName(kind))) << kind;
}

// The ODBC set-up of this process: odbcinst.ini naming the SQLite ODBC driver and odbc.ini
// with the data source, in a directory that lives as long as the process. Returns the
// data source's database file.
static QString odbcDataSourceFile() {
    // The initialiser of a static variable runs once, so later calls reuse the same directory and
    // files.
    static QTemporaryDir* home = [] {
        auto* dir = new QTemporaryDir; // kept until the process ends
        auto write = [dir](const QString& name, const QString& text) {
            QFile file(dir->filePath(name));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw plat::Exception(QStringLiteral("Cannot write %1").arg(file.fileName()));
            file.write(text.toUtf8());
        };
        write(QStringLiteral("odbcinst.ini"), QStringLiteral("[SQLite3]\nDriver=%1\n").arg(odbcDriverPath()));
        write(QStringLiteral("odbc.ini"), QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\nTimeout=10000\n")
                                              .arg(OdbcDsn, dir->filePath(QStringLiteral("odbc.db"))));
        // These have to be in place before unixODBC first reads its configuration. They are set
        // directly, not through setEnvironment(), so cleanUp() leaves them for the next
        // TestDatabase.
        qputenv("ODBCSYSINI", dir->path().toLocal8Bit());
        qputenv("ODBCINI", dir->filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
        return dir;
    }();
    return home->filePath(QStringLiteral("odbc.db"));
}

DbKind globalKind() {
    QFETCH_GLOBAL(DbKind, kind);
    return kind;
}

TestDatabase::TestDatabase(DbKind kind) : m_kind(kind) {
    if (!m_dir.isValid())
        throw plat::Exception(QStringLiteral("Cannot create a temporary directory: ") + m_dir.errorString());
    // A destructor does not run for an object whose constructor throws, so the handler below has
    // to close the connection and restore the environment itself before passing the error on.
    try {
        QString tipo;
        QString caminho;
        QString engineConf;
        const QString sqliteFile = m_dir.filePath(QStringLiteral("dados.db"));
        switch (kind) {
        case DbKind::SQLite:
            openRaw(QStringLiteral("QSQLITE"), sqliteFile);
            tipo = QStringLiteral("Standard");
            caminho = dir();
            break;
        case DbKind::Firebird:
            if (firebirdDatabase().isEmpty())
                throw plat::Exception(QStringLiteral("%1 is not set").arg(QLatin1String(FirebirdVariable)));
            // The other two kinds keep the default, SQLite. That holds for ODBC too, whose tables
            // are created straight in the SQLite file although its settings say MSSQL.
            m_dbms = plat::SqlDbms::Firebird;
            openRaw(QStringLiteral("QIBASE"), firebirdDatabase());
            engineConf =
                QStringLiteral("[Poravi]\nDRIVER=INTERBASE\nSERVER NAME=%1\n").arg(firebirdDatabase());
            tipo = QStringLiteral("Interbase");
            caminho = firebirdDatabase();
            break;
        case DbKind::Odbc: {
            // unixODBC reads its configuration files once per process and keeps what it
            // read: the data source keeps one file for the whole run, made anew each time.
            const QString odbcFile = odbcDataSourceFile();
            QFile::remove(odbcFile);
            // The plain connection opens the file directly with the SQLite driver, while the
            // program's connection reaches the same file through the ODBC data source.
            openRaw(QStringLiteral("QSQLITE"), odbcFile);
            engineConf = QStringLiteral("[TesteODBC]\nDRIVER=ODBC\nODBC DSN=%1\n").arg(OdbcDsn);
            tipo = QStringLiteral("MSSQL");
            caminho = QStringLiteral("TesteODBC");
            break;
        }
        }
        QSqlDatabase db = raw();
        // The Firebird database is shared and outlives the test, so tables left by an earlier run
        // have to go before new ones are created.
        schema::dropTables(db, m_dbms);
        schema::createTables(db, m_dbms);

        writeFile(QStringLiteral("engine.conf"), engineConf, true);
        // Set before the connection below is configured and opened, so that the file is already
        // there to be found. For SQLite it is empty.
        setEnvironment("QUINDELMAR_ENGINE_CONF", m_dir.filePath(QStringLiteral("engine.conf")));
        const QString settings = m_dir.filePath(QStringLiteral("Brivanta.ini"));
        writeFile(QStringLiteral("Brivanta.ini"),
                  QStringLiteral("[BDados]\nTipo=%1\nCaminho=%2\n").arg(tipo, caminho));

        m_database = std::make_unique<plat::TDatabase>(QStringLiteral("Confeccao"));
        schema::applyConnectionSetup(*m_database, schema::connectionSetupFromSettings(settings));
        m_database->open();
    } catch (...) {
        cleanUp();
        throw;
    }
}

TestDatabase::~TestDatabase() {
    cleanUp();
}

// Works on a half-built object too: a connection that was never made is skipped, and a second call
// finds nothing left to do. The program's connection is closed first, so it is no longer using the
// tables when they are dropped.
void TestDatabase::cleanUp() {
    m_database.reset();
    if (!m_rawName.isEmpty()) {
        {
            // The false keeps Qt from opening the connection here, which matters when cleaning up
            // after a failed open.
            QSqlDatabase db = QSqlDatabase::database(m_rawName, false);
            if (m_kind == DbKind::Firebird && db.isOpen()) {
                // This also runs from the destructor, where an escaping exception would end the
                // process, so a failed drop is only logged and the rest of the clean-up goes on.
                try {
                    schema::dropTables(db, m_dbms);
                } catch (const plat::Exception& error) {
                    qWarning("TestDatabase: could not drop the tables: %s", error.what());
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(m_rawName);
        m_rawName.clear();
    }
    // Goes backwards so that the oldest value wins. If a variable held "a" and was set to "b" and
    // then "c", the saved values are "a" and "b"; restoring "b" and then "a" brings back the
    // start.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
    m_saved.clear();
}

QSqlDatabase TestDatabase::raw() const {
    return QSqlDatabase::database(m_rawName, false);
}

void TestDatabase::exec(const QString& sql) {
    QSqlQuery query(raw());
    if (!query.exec(sql))
        throw plat::EDatabaseError(QStringLiteral("%1\n(%2)").arg(query.lastError().text(), sql));
}

// The connection is asked for its own number, and raw() then deletes that row from the monitoring
// table, which Firebird takes as an order to disconnect it. It works only for the Firebird kind,
// as the other systems lack these tables.
void TestDatabase::dropConnection(plat::TDatabase& connection) {
    QSqlQuery own(connection.connection());
    if (!own.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) || !own.next())
        throw plat::EDatabaseError(QStringLiteral("Cannot tell the connection: ") + own.lastError().text());
    const QString id = own.value(0).toString();
    // Ends the query while its connection still exists.
    own.finish();
    exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id));
}

// Other exception types pass through to the test, so an unexpected kind of error is not mistaken
// for a database message.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const plat::EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

void TestDatabase::setEnvironment(const char* name, const QString& value) {
    // Whether the variable was set is kept apart from its value, since qgetenv() gives an empty
    // result both for an unset and for an empty variable.
    m_saved.append({QByteArray(name), qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value.toLocal8Bit());
}

void TestDatabase::openRaw(const QString& driver, const QString& databaseName) {
    // Stored before the connection is opened, so that cleanUp() can remove it even when open()
    // fails.
    m_rawName = QStringLiteral("testsupport-raw-%1").arg(++g_rawCounter);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_rawName);
    db.setDatabaseName(databaseName);
    if (driver == u"QIBASE") {
        db.setUserName(qEnvironmentVariable("ISC_USER"));
        db.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    } else {
        // Two connections may use the same SQLite file, so a locked file is waited for, up to
        // 10000 ms, instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!db.open())
        throw plat::EDatabaseError(
            QStringLiteral("Cannot open %1 (%2): %3").arg(databaseName, driver, db.lastError().text()));
}

void TestDatabase::writeFile(const QString& name, const QString& text, bool ownerOnly) {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw plat::Exception(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
    // The permissions are narrowed while the file is still empty, before the text goes in.
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text.toUtf8());
}

} // namespace testsupport
