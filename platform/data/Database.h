#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlError;

namespace plat {

enum class TTransIsolation { DirtyRead, ReadCommitted, RepeatableRead };

// How long a statement waits for data that another user holds locked before it fails.
constexpr int kLockWaitMilliseconds = 5000;

// What the connected database system is; found from the connection, not from the kind.
enum class SqlDbms { SQLite, Firebird, MSSqlServer };

// The few places where the database systems differ.
class SqlDialect {
public:
    explicit SqlDialect(SqlDbms dbms) : m_dbms(dbms) {}
    SqlDbms dbms() const { return m_dbms; }
    // SQL that inserts a row and yields the auto-increment value of `autoIncColumn`
    // (a one-row result), or an empty text when the value comes from a follow-up query.
    QString insertReturning(const QString& insertSql, const QString& autoIncColumn) const;
    // Follow-up query giving the last auto-increment value of this connection.
    QString lastIdQuery() const;
    // A SELECT limited to its first `rows` rows.
    QString selectFirst(const QString& selectSql, int rows) const;
    bool isKeyViolation(const QSqlError& error) const;
    // A row lock that failed because a concurrent transaction changed the row, or a deadlock.
    bool isLockConflict(const QSqlError& error) const;
    // Whether the engine says that a table named in the statement does not exist.
    bool isMissingTable(const QSqlError& error) const;

private:
    SqlDbms m_dbms;
};

// A named connection of the database engine. Every dataset finds its connection by the
// name (`Confeccao`). The engine speaks three ways:
//  - driver "STANDARD": local tables; with "PATH=dir" the SQLite file `dados.db` in dir,
//    without PATH the directory of the engine configuration's [STANDARD] section;
//  - an alias of the engine configuration (see EngineConfig.h): a Firebird database or an
//    ODBC data source.
// Parameter lines ("NAME=value") replace the alias's own setting of the same name.
class TDatabase {
public:
    explicit TDatabase(QString databaseName = {});
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // The connection registered under `databaseName` (case-insensitive), or nullptr.
    static TDatabase* find(const QString& databaseName);
    // Same, throwing EDatabaseError when there is none.
    static TDatabase& byName(const QString& databaseName);

    const QString& databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);
    const QString& driverName() const { return m_driverName; }
    void setDriverName(const QString& name); // clears the alias
    const QString& aliasName() const { return m_aliasName; }
    void setAliasName(const QString& name); // clears the driver name
    QStringList& params() { return m_params; }
    const QStringList& params() const { return m_params; }
    TTransIsolation transIsolation() const { return m_isolation; }
    void setTransIsolation(TTransIsolation isolation) { m_isolation = isolation; }
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }
    bool keepConnection() const { return m_keepConnection; }
    void setKeepConnection(bool on) { m_keepConnection = on; }

    // Connects; throws EDatabaseError (kind ConnectionFailed) with a clear message.
    void open();
    void close();
    bool connected() const;
    void setConnected(bool on) { on ? open() : close(); }

    // The live Qt connection; throws EDatabaseError when not connected.
    QSqlDatabase connection() const;
    const SqlDialect& dialect() const;

    // On SQLite the transaction takes the database's write lock at once (waiting for another
    // connection's transaction as long as the busy timeout allows), so that what it reads
    // stays true until it commits.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // A transaction that begins only with the first write (beginPendingTransaction()), so
    // that what comes first, a question to the user, holds no lock; commit() and rollback()
    // end it whether or not it began.
    void startTransactionOnFirstWrite();
    // Called before every write: begins the pending transaction, if there is one.
    void beginPendingTransaction();
    // Rows written since the transaction started (told by the datasets).
    void noteWrite() { ++m_writes; }
    int writesInTransaction() const { return m_inTransaction ? m_writes : 0; }
    // Locks, until the transaction ends, the rows of `table` whose `column` equals `value`:
    // another connection's transaction that locks or changes them waits for this one.
    // Throws EDatabaseError of kind LockConflict when a transaction of another connection has
    // changed them since this one began (Firebird: its transactions see what was stored
    // before they began): the transaction must start again. On SQLite nothing more is
    // locked: the transaction already holds the write lock. Returns whether there is such a row.
    bool lockRows(const QString& table, const QString& column, const QString& value);

private:
    [[noreturn]] void failOpen(QSqlDatabase& db, const QString& qtDriver, const QString& databaseName);

    QString m_databaseName;
    QString m_driverName = QStringLiteral("STANDARD");
    QString m_aliasName;
    QStringList m_params;
    TTransIsolation m_isolation = TTransIsolation::ReadCommitted;
    bool m_loginPrompt = false;
    bool m_keepConnection = true;
    bool m_inTransaction = false;
    bool m_transactionPending = false;
    int m_writes = 0;
    QString m_qtConnectionName;
    std::unique_ptr<SqlDialect> m_dialect;
};

// One database transaction; rolled back when left without commit().
class TransactionGuard {
public:
    enum class Begin { Now, OnFirstWrite };
    explicit TransactionGuard(TDatabase& database, Begin begin = Begin::Now);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    void commit();

private:
    TDatabase& m_database;
    bool m_done = false;
};

// An SQL string literal: enclosed in single quotes, each quote inside doubled.
// The one way an outside text enters an SQL text.
QString quotedStr(const QString& text);

} // namespace plat
