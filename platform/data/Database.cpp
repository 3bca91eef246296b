/*
 * Names, opens and closes database connections, runs their transactions and words the SQL that
 * differs between engines. A TDatabase registers under its upper-cased name so that other code can
 * find it. Its open method resolves an alias or the Standard file, adds a uniquely named Qt
 * connection, finds out which engine answers and creates the matching SqlDialect; connection and
 * dialect throw without an open connection, and close drops both again. A transaction starts at
 * once or stays pending until beginPendingTransaction, and TransactionGuard rolls back what was
 * not committed. Failures to connect are thrown as EDatabaseError with the kind ConnectionFailed.
 */
#include "platform/data/Database.h"

#include "platform/data/EngineConfig.h"
#include "platform/data/SqlAccess.h"
#include "platform/data/WaitIndicator.h"
#include "platform/text/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// The map is built on first use, so a TDatabase with static lifetime can register whatever the
// order of initialisation. It holds plain pointers and owns none of the databases.
QHash<QString, TDatabase*>& registry() {
    static QHash<QString, TDatabase*> databases;
    return databases;
}

int g_connectionCounter = 0;

// The value of a "NAME=value" line, by name, case-insensitive; the last line wins.
std::optional<QString> setting(const QStringList& lines, const QString& name) {
    // The line is split at its first '=', so a value may contain more of them. The name is trimmed
    // but the value is not: "PATH=/a" followed by "path = /b" gives " /b" with its leading blank.
    // A line that starts with '=' has no name and is skipped. An absent name gives nullopt, which
    // callers can tell from an empty value.
    std::optional<QString> result;
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            result = line.mid(eq + 1);
    }
    return result;
}

[[noreturn]] void connectionError(const QString& message) {
    throw EDatabaseError(message, EDatabaseError::Kind::ConnectionFailed);
}

// The Standard kind's directory and file, checked so that the message says what is wrong.
void checkDataFile(const QString& dir, const QString& file) {
    const QByteArray dirName = QFile::encodeName(dir);
    struct stat status {};
    if (::stat(dirName.constData(), &status) != 0) {
        // Saved at once, because building the message could call functions that change errno.
        const int error = errno;
        if (error == ENOENT)
            connectionError(
                QStringLiteral("Cannot open the database: directory '%1' does not exist").arg(dir));
        connectionError(
            QStringLiteral("Cannot open the database: directory '%1': %2").arg(dir, qt_error_string(error)));
    }
    if (!S_ISDIR(status.st_mode))
        connectionError(QStringLiteral("Cannot open the database: '%1' is a file, not a directory").arg(dir));
    // A directory needs the execute permission as well as read, or the files inside it cannot be
    // reached.
    if (::access(dirName.constData(), R_OK | X_OK) != 0)
        connectionError(QStringLiteral("Cannot open the database: directory '%1' cannot be read: %2")
                            .arg(dir, qt_error_string(errno)));
    const QByteArray fileName = QFile::encodeName(file);
    if (::stat(fileName.constData(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT)
            connectionError(QStringLiteral("Cannot open the database: '%1' does not exist").arg(file));
        connectionError(
            QStringLiteral("Cannot open the database '%1': %2").arg(file, qt_error_string(error)));
    }
    if (S_ISDIR(status.st_mode))
        connectionError(
            QStringLiteral("Cannot open the database: '%1' is a directory, not a file").arg(file));
    // Only reading is asked for, so a file without write permission passes this check.
    if (::access(fileName.constData(), R_OK) != 0)
        connectionError(
            QStringLiteral("Cannot open the database '%1': %2").arg(file, qt_error_string(errno)));
}

} // namespace

// Returns the insert extended so that it hands back the new key, or an empty string for SQLite,
// where the caller has to run lastIdQuery after the insert instead.
QString SqlDialect::insertReturning(const QString& insertSql, const QString& autoIncColumn) const {
    switch (m_dbms) {
    case SqlDbms::Firebird:
        return insertSql + QStringLiteral(" RETURNING ") + autoIncColumn;
    case SqlDbms::MSSqlServer: {
        // INSERT INTO t (..) OUTPUT INSERTED.c VALUES (..)
        const int values = insertSql.indexOf(QStringLiteral(" VALUES"));
        // " DEFAULT VALUES" also contains " VALUES", so it is looked for separately and wins;
        // otherwise the clause would land between the two words. With column id, "INSERT INTO t
        // (a) VALUES (?)" becomes "INSERT INTO t (a) OUTPUT INSERTED.id VALUES (?)". The search is
        // case-sensitive and expects one of the two forms in capitals.
        const int defaults = insertSql.indexOf(QStringLiteral(" DEFAULT VALUES"));
        const int at = defaults >= 0 ? defaults : values;
        return insertSql.left(at) + QStringLiteral(" OUTPUT INSERTED.") + autoIncColumn + insertSql.mid(at);
    }
    case SqlDbms::SQLite:
        return {};
    }
    return {};
}

// Counterpart of insertReturning: the text is empty for the engines whose insert returns the key
// itself.
QString SqlDialect::lastIdQuery() const {
    return m_dbms == SqlDbms::SQLite ? QStringLiteral("SELECT last_insert_rowid()") : QString();
}

namespace {

// What an engine error says, to recognise it by: its code and its texts.
class ErrorSigns {
public:
    explicit ErrorSigns(const QSqlError& error)
        : m_code(error.nativeErrorCode()),
          m_text(error.databaseText() + QLatin1Char(' ') + error.driverText()) {}
    // Compares the whole code, while codeHas also finds a number inside a longer string. ODBC may
    // report several codes joined by semicolons: "2627;3621" has 2627 but is not equal to it.
    bool codeIs(std::initializer_list<const char*> codes) const {
        return std::any_of(codes.begin(), codes.end(),
                           [this](const char* c) { return m_code == QLatin1String(c); });
    }
    bool codeHas(const char* code) const { return m_code.contains(QLatin1String(code)); }
    bool says(const char* words) const { return m_text.contains(QLatin1String(words), Qt::CaseInsensitive); }

private:
    QString m_code;
    QString m_text;
};

} // namespace

QString SqlDialect::selectFirst(const QString& selectSql, int rows) const {
    switch (m_dbms) {
    case SqlDbms::Firebird:
        return selectSql + QStringLiteral(" ROWS %1").arg(rows);
    case SqlDbms::MSSqlServer:
        // Cuts off the first six characters, so the statement must begin with "SELECT" and nothing
        // before it. With 5 rows, "SELECT a FROM t" becomes "SELECT TOP 5 a FROM t"; the other
        // engines get their limit appended at the end.
        return QStringLiteral("SELECT TOP %1").arg(rows) + selectSql.mid(6);
    case SqlDbms::SQLite:
        break;
    }
    return selectSql + QStringLiteral(" LIMIT %1").arg(rows);
}

bool SqlDialect::isKeyViolation(const QSqlError& error) const {
    const ErrorSigns e(error);
    // Only duplicate keys count: other constraint failures share the generic codes.
    switch (m_dbms) {
    case SqlDbms::SQLite:
        return e.codeIs({"1555", "2067"}) || e.says("UNIQUE constraint failed") || e.says("not unique");
    case SqlDbms::Firebird:
        return e.codeIs({"-803", "335544665", "335544349"}) || e.says("violation of PRIMARY or UNIQUE KEY");
    case SqlDbms::MSSqlServer:
        return e.codeHas("2627") || e.codeHas("2601") || e.says("Violation of PRIMARY KEY") ||
               e.says("Violation of UNIQUE KEY") || e.says("duplicate key") ||
               e.says("UNIQUE constraint failed");
    }
    return false;
}

// True when another transaction's lock stopped the statement, judged by the code or by the wording
// of the message, whichever the driver delivers.
bool SqlDialect::isLockConflict(const QSqlError& error) const {
    const ErrorSigns e(error);
    switch (m_dbms) {
    case SqlDbms::SQLite:
        return false; // a busy database is waited for by the busy timeout
    case SqlDbms::Firebird:
        return e.codeIs({"-913", "335544336", "335544451", "335544345"}) ||
               e.says("update conflicts with concurrent update") || e.says("deadlock") ||
               e.says("lock conflict");
    case SqlDbms::MSSqlServer:
        return e.codeHas("1205") || e.says("deadlocked");
    }
    return false;
}

// Goes by the message text alone, without regard to case, so it depends on the engine's English
// wording.
bool SqlDialect::isMissingTable(const QSqlError& error) const {
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    const auto says = [&text](const char* words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    switch (m_dbms) {
    case SqlDbms::SQLite:
        return says("no such table");
    case SqlDbms::Firebird:
        return says("Table unknown");
    case SqlDbms::MSSqlServer:
        return says("Invalid object name") || says("no such table");
    }
    return false;
}

// A later database of the same name replaces the earlier one in the registry; one without a name
// is not registered and cannot be found.
TDatabase::TDatabase(QString databaseName) : m_databaseName(std::move(databaseName)) {
    if (!m_databaseName.isEmpty())
        registry().insert(m_databaseName.toUpper(), this);
}

TDatabase::~TDatabase() {
    close();
    // The entry is removed only if it still points here, since a newer database may have taken
    // over the name.
    if (!m_databaseName.isEmpty() && registry().value(m_databaseName.toUpper()) == this)
        registry().remove(m_databaseName.toUpper());
}

// Returns null for an unknown name, where byName throws; case does not matter in either.
TDatabase* TDatabase::find(const QString& databaseName) {
    return registry().value(databaseName.toUpper());
}

TDatabase& TDatabase::byName(const QString& databaseName) {
    TDatabase* database = find(databaseName);
    if (!database)
        throw EDatabaseError(QStringLiteral("Database '%1' not found").arg(databaseName));
    return *database;
}

void TDatabase::setDatabaseName(const QString& name) {
    if (!m_databaseName.isEmpty() && registry().value(m_databaseName.toUpper()) == this)
        registry().remove(m_databaseName.toUpper());
    m_databaseName = name;
    if (!m_databaseName.isEmpty())
        registry().insert(m_databaseName.toUpper(), this);
}

// Driver and alias exclude each other: setting one clears the other, so open sees only the choice
// made last.
void TDatabase::setDriverName(const QString& name) {
    m_driverName = name;
    m_aliasName.clear();
}

void TDatabase::setAliasName(const QString& name) {
    m_aliasName = name;
    m_driverName.clear();
}

// The false argument keeps Qt from opening the connection just because its state is asked for.
bool TDatabase::connected() const {
    return !m_qtConnectionName.isEmpty() && QSqlDatabase::database(m_qtConnectionName, false).isOpen();
}

// Does nothing when already connected. Otherwise it works out driver, name and options first and
// adds the Qt connection only after these checks have passed, so an error up to that point leaves
// nothing to remove.
void TDatabase::open() {
    if (connected())
        return;
    QString qtDriver;
    QString databaseName;
    QString userName;
    QString password;
    QString connectOptions;
    if (!m_aliasName.isEmpty()) {
        const std::optional<EngineConfig::Alias> alias = EngineConfig::alias(m_aliasName);
        if (!alias)
            connectionError(QStringLiteral("Unknown database alias: %1 (not configured in %2)")
                                .arg(m_aliasName, EngineConfig::path()));
        QStringList lines = alias->settings;
        // The object's own parameters follow the alias settings, and since setting takes the last
        // match, they override them.
        lines += m_params;
        userName = setting(lines, QStringLiteral("USER NAME")).value_or(QString());
        password = setting(lines, QStringLiteral("PASSWORD")).value_or(alias->password);
        if (alias->driver == QLatin1String("INTERBASE")) {
            qtDriver = QStringLiteral("QIBASE");
            databaseName = setting(lines, QStringLiteral("SERVER NAME")).value_or(QString());
            connectOptions = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
        } else if (alias->driver == QLatin1String("ODBC") || alias->driver == QLatin1String("MSSQL")) {
            qtDriver = QStringLiteral("QODBC");
            // Without an "ODBC DSN" line the alias name itself serves as the data source name.
            databaseName = setting(lines, QStringLiteral("ODBC DSN")).value_or(m_aliasName);
        } else {
            connectionError(QStringLiteral("Alias %1: unknown driver '%2'").arg(m_aliasName, alias->driver));
        }
    } else if (m_driverName.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) == 0) {
        // Only a missing PATH line falls back to the configured directory. A line "PATH=" counts
        // as present but empty, and so leads to the current directory.
        QString dir = setting(m_params, QStringLiteral("PATH")).value_or(EngineConfig::standardPath());
        if (dir.isEmpty())
            dir = QDir::currentPath();
        databaseName = QDir(dir).filePath(QStringLiteral("dados.db"));
        checkDataFile(dir, databaseName);
        qtDriver = QStringLiteral("QSQLITE");
        connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLockWaitMilliseconds);
    } else {
        connectionError(QStringLiteral("Unknown database driver: %1").arg(m_driverName));
    }
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        connectionError(QStringLiteral("The database driver %1 is not installed").arg(qtDriver));

    WaitIndicator::Scope waiting;
    // The counter gives each attempt a fresh name, even when the same database is opened again, so
    // connections do not replace one another in Qt's list.
    m_qtConnectionName = QStringLiteral("quindelmar-%1-%2").arg(m_databaseName).arg(++g_connectionCounter);
    QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, m_qtConnectionName);
    db.setDatabaseName(databaseName);
    db.setUserName(userName);
    db.setPassword(password);
    db.setConnectOptions(connectOptions);
    if (!db.open())
        failOpen(db, qtDriver, databaseName);
    // The Qt driver settles the engine except for ODBC, which may also front SQLite. There a query
    // that only SQLite understands is tried, and if it fails SQL Server is assumed. The probe
    // query ends with this if chain, before the connection may be closed below.
    SqlDbms dbms = SqlDbms::MSSqlServer;
    if (qtDriver == QLatin1String("QSQLITE"))
        dbms = SqlDbms::SQLite;
    else if (qtDriver == QLatin1String("QIBASE"))
        dbms = SqlDbms::Firebird;
    else if (QSqlQuery probe(db); probe.exec(QStringLiteral("SELECT sqlite_version()")))
        dbms = SqlDbms::SQLite;
    if (qtDriver == QLatin1String("QODBC") && dbms == SqlDbms::SQLite) {
        // The SQLite ODBC driver takes its lock wait from the connection string only, and
        // waits it twice before it reports a locked database.
        db.close();
        // The driver reads this string only while connecting, hence the close before and the
        // second open after it.
        db.setDatabaseName(QStringLiteral("%1;Timeout=%2").arg(databaseName).arg(kLockWaitMilliseconds / 2));
        if (!db.open())
            failOpen(db, qtDriver, databaseName);
    }
    // Created only once the connection is open, so a failed open does not supply a new dialect.
    m_dialect = std::make_unique<SqlDialect>(dbms);
    QSqlQuery setup(db);
    if (dbms == SqlDbms::SQLite) {
        setup.exec(m_isolation == TTransIsolation::DirtyRead ? QStringLiteral("PRAGMA read_uncommitted = 1")
                                                             : QStringLiteral("PRAGMA read_uncommitted = 0"));
    } else if (dbms == SqlDbms::MSSqlServer) {
        setup.exec(m_isolation == TTransIsolation::DirtyRead
                       ? QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED")
                       : QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
        setup.exec(QStringLiteral("SET LOCK_TIMEOUT %1").arg(kLockWaitMilliseconds));
    }
}

// Always ends in a throw. The message is read first, because it is lost with the connection.
void TDatabase::failOpen(QSqlDatabase& db, const QString& qtDriver, const QString& databaseName) {
    QString message = db.lastError().databaseText().trimmed();
    if (message.isEmpty())
        message = db.lastError().text().trimmed();
    // db refers to the caller's handle; emptying it releases the last use, which Qt requires
    // before removeDatabase. Clearing the name afterwards makes connected answer false.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_qtConnectionName);
    m_qtConnectionName.clear();
    if (qtDriver == QLatin1String("QODBC"))
        connectionError(
            QStringLiteral("Cannot connect to the ODBC data source '%1': %2").arg(databaseName, message));
    if (qtDriver == QLatin1String("QIBASE"))
        connectionError(
            QStringLiteral("Cannot connect to the Firebird database '%1': %2").arg(databaseName, message));
    connectionError(QStringLiteral("Cannot open the database '%1': %2").arg(databaseName, message));
}

void TDatabase::close() {
    // Tests the name rather than connected, so that a connection that has dropped is still removed
    // from Qt's list.
    if (m_qtConnectionName.isEmpty())
        return;
    {
        // The inner block ends this handle's life before removeDatabase, which must not run while
        // a handle is in use.
        QSqlDatabase db = QSqlDatabase::database(m_qtConnectionName, false);
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
    QSqlDatabase::removeDatabase(m_qtConnectionName);
    m_qtConnectionName.clear();
    m_dialect.reset();
}

QSqlDatabase TDatabase::connection() const {
    if (!connected())
        throw EDatabaseError(QStringLiteral("Database '%1' is not connected").arg(m_databaseName));
    return QSqlDatabase::database(m_qtConnectionName, false);
}

const SqlDialect& TDatabase::dialect() const {
    if (!m_dialect)
        throw EDatabaseError(QStringLiteral("Database '%1' is not connected").arg(m_databaseName));
    return *m_dialect;
}

void TDatabase::startTransaction() {
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    QSqlDatabase db = connection();
    WaitIndicator::Scope waiting;
    if (db.driverName() == QLatin1String("QSQLITE")) {
        // A deferred transaction that reads and then writes cannot wait for another writer:
        // SQLite reports it busy at once. The driver's commit and rollback end this one.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw EDatabaseError(begin.lastError().databaseText());
    } else if (!db.transaction()) {
        throw EDatabaseError(db.lastError().text());
    }
    m_inTransaction = true;
    m_writes = 0;
}

void TDatabase::commit() {
    // A pending transaction that never began has written nothing, so forgetting it is all that
    // commit or rollback has to do.
    m_transactionPending = false;
    if (!m_inTransaction)
        return;
    QSqlDatabase db = connection();
    WaitIndicator::Scope waiting;
    if (!db.commit())
        throw EDatabaseError(db.lastError().text());
    // Reached only on success. After a failed commit the flag stays set, so a rollback can still
    // follow.
    m_inTransaction = false;
}

void TDatabase::rollback() {
    m_transactionPending = false;
    if (!m_inTransaction)
        return;
    QSqlDatabase db = connection();
    // Cleared before the attempt, the reverse of commit: even if the driver fails, the object no
    // longer counts as inside a transaction.
    m_inTransaction = false;
    if (!db.rollback())
        throw EDatabaseError(db.lastError().text());
}

// Only records the intent, so no transaction is opened and no lock taken for work that turns out
// to read only. beginPendingTransaction has to run before the first write to make it real.
void TDatabase::startTransactionOnFirstWrite() {
    if (m_inTransaction || m_transactionPending)
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    m_transactionPending = true;
    m_writes = 0;
}

void TDatabase::beginPendingTransaction() {
    if (!m_transactionPending)
        return;
    // Cleared before the start, so a start that throws leaves neither a pending nor an active
    // transaction.
    m_transactionPending = false;
    startTransaction();
}

// Returns whether a matching row was found. A transaction that is merely pending is refused, so it
// must be begun first.
bool TDatabase::lockRows(const QString& table, const QString& column, const QString& value) {
    if (!m_inTransaction)
        throw EDatabaseError(QStringLiteral("Rows can be locked only inside a transaction"));
    const SqlDbms dbms = dialect().dbms();
    // Table and column become part of the statement text and must be plain identifiers; only the
    // value is bound. SQLite has no row locks, so its query just looks for the row.
    const QString sql =
        dbms == SqlDbms::Firebird
            ? QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ? WITH LOCK").arg(table, column)
        : dbms == SqlDbms::SQLite
            ? QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ?").arg(table, column)
            // HOLDLOCK: the key range is locked also where no row is.
            : QStringLiteral("SELECT %2 FROM %1 WITH (UPDLOCK, HOLDLOCK) WHERE %2 = ?").arg(table, column);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    sqlaccess::prepare(query, sql, dialect());
    query.addBindValue(value);
    // All rows are fetched because Firebird locks each row only as it is fetched.
    return sqlaccess::execFetchingAll(query, dialect()) > 0;
}

TransactionGuard::TransactionGuard(TDatabase& database, Begin begin) : m_database(database) {
    if (begin == Begin::Now)
        m_database.startTransaction();
    else
        m_database.startTransactionOnFirstWrite();
}

// Exceptions are swallowed because one that leaves a destructor ends the program, and this may
// already be running during another exception.
TransactionGuard::~TransactionGuard() {
    if (m_done)
        return;
    try {
        m_database.rollback();
    } catch (...) {
        // The connection is gone; nothing is left to undo.
    }
}

void TransactionGuard::commit() {
    m_database.commit();
    // Set only after the commit succeeded; if it throws, the destructor still rolls back.
    m_done = true;
}

// Doubles inner quotes before adding the outer ones, so d'agua becomes 'd''agua' and an empty text
// becomes a pair of quotes.
QString quotedStr(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + result + QLatin1Char('\'');
}

} // namespace plat
