// Connections: the driver STANDARD, aliases of the engine configuration, and their errors.
#include "platform/data/Database.h"
#include "platform/data/EngineConfig.h"
#include "platform/data/Table.h"
#include "platform/text/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace plat;

namespace {

// The permissions are set after writing, so the result does not depend on the umask or on the mode
// of an older file at that path. A failed QVERIFY marks the test as failed but returns from this
// helper only.
void writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(permissions);
}

// Mode 600. The tests add a group or other read bit to it to get a file that is readable by more
// than its owner.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Passed by unreadableDirectoryIsNamed when it starts this same program again; main() recognises
// it and acts as the child.
const char* const kOpenFlag = "--open-directory";

// dados.db with one table T (A VARCHAR(5)) in `dir`.
void createDadosDb(const QString& dir) {
    {
        // The block destroys the handle before removeDatabase(), which needs the connection to be
        // unused; the name "fixture" is then free for the next call.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        raw.setDatabaseName(QDir(dir).filePath("dados.db"));
        QVERIFY(raw.open());
        // When the file already holds T, the statement fails and leaves table and rows as they
        // are.
        QSqlQuery(raw).exec("CREATE TABLE T (A VARCHAR(5))");
    }
    QSqlDatabase::removeDatabase("fixture");
}

// Returns the message of the failed open, or an empty string when it succeeded. As the expected
// texts are not empty, an unexpected success fails the callers' contains() checks.
QString connectionError(TDatabase& db) {
    try {
        db.open();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// All tests share one temporary directory. The configuration file is removed after each test, but
// dados.db is not, so a test that depends on the file's state has to create, replace or delete it
// itself.
class TestDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString conf() const { return m_dir.filePath("engine.conf"); }

private slots:
    // Runs before each test function and each data row. The variable points at a file that does
    // not exist until the test writes it, which keeps the configuration of the machine out of the
    // results.
    void init() { qputenv("QUINDELMAR_ENGINE_CONF", conf().toLocal8Bit()); }
    void cleanup() {
        qunsetenv("QUINDELMAR_ENGINE_CONF");
        QFile::remove(conf());
    }

    // Opens the same file in two ways: through a PATH parameter, then through the configuration.
    // It also checks that byName() ignores case and that the additional parameters do not hinder
    // the connection.
    void standardOpensTheDirectorysFile() {
        createDadosDb(m_dir.path());
        TDatabase db("Confeccao");
        db.params() << "PATH=" + m_dir.path() << "DEFAULT DRIVER=PARADOX"
                    << "ENABLE BCD=FALSE";
        db.setTransIsolation(TTransIsolation::DirtyRead);
        db.open();
        QVERIFY(db.connected());
        QCOMPARE(&TDatabase::byName("confeccao"), &db);
        QCOMPARE(db.dialect().dbms(), SqlDbms::SQLite);
        // Without PATH: the engine configuration's [STANDARD] directory.
        db.close();
        db.params().clear();
        // Written after the parameters were cleared and before the second open(), so the directory
        // can only come from the configuration.
        writeFile(conf(), "[STANDARD]\nPATH=" + m_dir.path().toUtf8() + "\n", kOwnerOnly);
        db.open();
        QVERIFY(db.connected());
    }

    // A row fills either driver or alias, and the test sets the one that is not empty. The last
    // column is a fragment of the message, not the whole text.
    void connectionErrors_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<QString>("expected");
        const QString file = m_dir.filePath("notas.txt");
        QTest::newRow("missing directory") << "STANDARD"
                                           << "" << QStringList{"PATH=/nao/existe"} << QByteArray()
                                           << "directory '/nao/existe' does not exist";
        // Only the end of the message is expected; the row depends on the test deleting the
        // dados.db that an earlier test left in the directory.
        QTest::newRow("directory without the file")
            << "STANDARD"
            << "" << QStringList{"PATH=" + m_dir.path()} << QByteArray() << "dados.db' does not exist";
        QTest::newRow("empty path") << "STANDARD"
                                    << "" << QStringList{"PATH="} << QByteArray() << "does not exist";
        QTest::newRow("path naming a file") << "STANDARD"
                                            << "" << QStringList{"PATH=" + file} << QByteArray()
                                            << "'" + file + "' is a file, not a directory";
        QTest::newRow("unknown alias")
            << ""
            << "Vendas" << QStringList{} << QByteArray() << "Unknown database alias: Vendas";
        // The alias is defined here, unlike in the row before, so the lookup succeeds and the
        // error has to name the data source instead.
        QTest::newRow("missing ODBC data source")
            << ""
            << "Vendas" << QStringList{} << QByteArray("[Vendas]\nDRIVER=ODBC\nODBC DSN=NaoExiste\n")
            << "ODBC data source 'NaoExiste'";
        QTest::newRow("unknown driver")
            << "PARADOX7"
            << "" << QStringList{} << QByteArray() << "Unknown database driver: PARADOX7";
    }
    void connectionErrors() {
        QFETCH(QString, driver);
        QFETCH(QString, alias);
        QFETCH(QStringList, params);
        QFETCH(QByteArray, configuration);
        QFETCH(QString, expected);
        // The shared directory is brought to a known state for each row: no database, a plain file
        // for the "path naming a file" row, and the row's own configuration.
        QFile::remove(m_dir.filePath("dados.db"));
        writeFile(m_dir.filePath("notas.txt"), "não é um diretório", kOwnerOnly);
        writeFile(conf(), configuration, kOwnerOnly);
        QString cwd = QDir::currentPath();
        // A dados.db in the directory the tests were started from could otherwise make the empty
        // path connect.
        QDir::setCurrent(QDir::tempPath()); // "PATH=" falls back to the working directory
        TDatabase db("Confeccao");
        if (alias.isEmpty())
            db.setDriverName(driver);
        else
            db.setAliasName(alias);
        db.params() = params;
        const QString message = connectionError(db);
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the later tests in another directory.
        QDir::setCurrent(cwd);
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY(!db.connected());
    }

    // The directory exists but this user may not read it: said so, not "does not exist".
    void unreadableDirectoryIsNamed() {
        createDadosDb(m_dir.path());
        QTemporaryDir locked;
        QVERIFY(QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner));
        QVERIFY(QFile::copy(m_dir.filePath("dados.db"), locked.filePath("dados.db")));
        QString message;
        // Permission bits do not stop root, so the test has two ways to get the refusal: as an
        // ordinary user it locks its own directory, as root it asks a child process without root's
        // rights.
        if (::geteuid() != 0) {
            // Write permission alone: the directory can be neither listed nor entered, though it
            // exists.
            QVERIFY(QFile::setPermissions(locked.path(), QFileDevice::WriteOwner));
            TDatabase db("Confeccao");
            db.params() << "PATH=" + locked.path();
            message = connectionError(db);
            // Given back before the message is checked, so that QTemporaryDir can delete the
            // directory even when the check fails.
            QFile::setPermissions(locked.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else {
            // Root reads everything: ask as an ordinary user.
            QProcess child;
            // The directory keeps its owner-only mode and belongs to root, so the child's user is
            // shut out. --clear-groups drops root's supplementary groups, which would otherwise
            // stay with the child.
            child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    QCoreApplication::applicationFilePath(), kOpenFlag, locked.path()});
            QVERIFY(child.waitForFinished(30000));
            // trimmed() takes off the newline that the child prints after the message.
            message = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        }
        QVERIFY2(message.contains("directory '" + locked.path() + "' cannot be read: Permission denied"),
                 qPrintable(message));
    }

    // The engine's own word on a damaged file, not "Table ... not found".
    void damagedFileReportsTheEngine() {
        // A fixed pattern, the same in each run: it begins with the bytes 13 and 151, whereas an
        // SQLite file begins with the text "SQLite format 3".
        QByteArray noise(8192, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        writeFile(m_dir.filePath("dados.db"), noise, kOwnerOnly);
        TDatabase db("Confeccao");
        db.params() << "PATH=" + m_dir.path();
        // Expected to succeed, because SQLite does not read the file's header until the first
        // statement; the damage shows when the table is opened.
        db.open();
        TTable table("TTransformacao");
        table.setTableName("Transformacao2");
        table.addField("Transformacao", TFieldType::String, 5);
        try {
            table.open();
            QFAIL("a damaged file opened");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().contains("not a database"), qPrintable(e.message()));
        }
        // Removed so that later tests in the shared directory do not meet the damaged file.
        QFile::remove(m_dir.filePath("dados.db"));
    }

    // A readable file holding a password anywhere is refused, whatever is read from it.
    void readablePasswordRefusesTheFile_data() {
        // The rows put the password in different places and spellings, including lower case with
        // blanks around the key, to show that the whole file is searched and not just the section
        // being read.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("under the alias") << QByteArray("[Poravi]\nDRIVER=INTERBASE\nPASSWORD=segredo42\n");
        QTest::newRow("under another alias")
            << QByteArray("[Poravi]\nDRIVER=INTERBASE\n[Vendas]\nDRIVER=ODBC\n password = segredo42\n");
        QTest::newRow("before any section") << QByteArray("PASSWORD=segredo42\n[Poravi]\nDRIVER=INTERBASE\n");
        QTest::newRow("in a later repeated section") << QByteArray(
            "[Poravi]\nDRIVER=INTERBASE\n[STANDARD]\nPATH=/tmp\n[Poravi]\nPassword=segredo42\n");
    }
    void readablePasswordRefusesTheFile() {
        QFETCH(QByteArray, text);
        // One additional read bit, for the group, is enough to have the file refused.
        writeFile(conf(), text, kOwnerOnly | QFileDevice::ReadGroup);
        // Two of the three calls do not ask for a password, yet they must be refused as well.
        const std::function<void()> reads[] = {
            [] { EngineConfig::interbasePassword(); },
            [] { EngineConfig::alias("Poravi"); },
            [] { EngineConfig::standardPath(); },
        };
        for (const auto& read : reads) {
            try {
                read();
                QFAIL("a readable password was accepted");
            } catch (const EDatabaseError& e) {
                // The message has to tell the user the remedy without repeating the password
                // itself.
                QVERIFY(e.message().contains("chmod 600"));
                QVERIFY(!e.message().contains("segredo42"));
            }
        }
        // The same text is accepted once the mode is 600, which shows that the permissions alone
        // caused the refusal. standardPath() has no result to compare; it passes by not throwing.
        QFile(conf()).setPermissions(kOwnerOnly);
        EngineConfig::standardPath();
        QVERIFY(EngineConfig::alias("Poravi").has_value());
    }

    void passwordOnlyInAnOwnerOnlyFile() {
        writeFile(conf(), "[Poravi]\nDRIVER=INTERBASE\nSERVER NAME=127.0.0.1:/x.fdb\nPASSWORD=segredo42\n",
                  kOwnerOnly);
        QCOMPARE(EngineConfig::interbasePassword(), QStringLiteral("segredo42"));
        // Without a password the file may be readable by all.
        writeFile(conf(), "[Poravi]\nDRIVER=INTERBASE\n", kOwnerOnly | QFileDevice::ReadOther);
        // With no password in the file, interbasePassword() takes the one from this variable.
        qputenv("ISC_PASSWORD", "do-ambiente");
        QCOMPARE(EngineConfig::interbasePassword(), QStringLiteral("do-ambiente"));
        qunsetenv("ISC_PASSWORD");
    }

    // A real server: the wrong password and an unreachable server give the engine's
    // message, without the password.
    void firebirdErrors_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // Empty when no test server is configured; the test then stops before it uses the row.
        const QString database = qEnvironmentVariable("QUINDELMAR_TEST_FB_DATABASE");
        QTest::newRow("wrong password") << database << "senha-errada-77"
                                        << "password";
        // The /1 after the host is the port, one where normally no server listens. The same
        // password is used as in the first row, so its absence from the message can be checked
        // here too.
        QTest::newRow("unreachable server") << "127.0.0.1/1:/nada.fdb"
                                            << "senha-errada-77"
                                            << "Unable to complete network request";
    }
    void firebirdErrors() {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // Without a server the test is skipped, unless QUINDELMAR_TEST_REQUIRE_ALL is a non-zero
        // number; then the missing setting counts as a failure. This applies to both rows, even
        // the one that needs no running server.
        if (qEnvironmentVariable("QUINDELMAR_TEST_FB_DATABASE").isEmpty()) {
            if (qEnvironmentVariableIntValue("QUINDELMAR_TEST_REQUIRE_ALL"))
                QFAIL("QUINDELMAR_TEST_FB_DATABASE is not set");
            QSKIP("no Firebird test server");
        }
        // The alias supplies only the driver; server, user and password come from the parameters
        // below.
        writeFile(conf(), "[Poravi]\nDRIVER=INTERBASE\n", kOwnerOnly);
        TDatabase db("Confeccao");
        db.setAliasName("Poravi");
        db.params() << "SERVER NAME=" + server << "USER NAME=SYSDBA"
                    << "password=" + password;
        const QString message = connectionError(db);
        // Compared without regard to case, since the wording is the engine's. The expected word
        // "password" does not collide with the next check, which looks for the password's value.
        QVERIFY2(message.contains(expected, Qt::CaseInsensitive), qPrintable(message));
        QVERIFY(!message.contains(password));
    }

    void transactionGuardRollsBack() {
        createDadosDb(m_dir.path());
        TDatabase db("Confeccao");
        db.params() << "PATH=" + m_dir.path();
        db.open();
        // Counts on the same connection, after the guard's block has ended, so it shows what the
        // transaction left behind.
        auto count = [&] {
            QSqlQuery q(db.connection());
            q.exec("SELECT COUNT(*) FROM T");
            q.next();
            return q.value(0).toInt();
        };
        {
            // Leaving the block without commit() makes the guard's destructor roll back, so the
            // row 'a' is gone and the count is 0.
            TransactionGuard guard(db);
            QSqlQuery(db.connection()).exec("INSERT INTO T VALUES ('a')");
        }
        QCOMPARE(count(), 0);
        {
            TransactionGuard guard(db);
            QSqlQuery(db.connection()).exec("INSERT INTO T VALUES ('b')");
            guard.commit();
        }
        // 1 and not 2: only 'b' was committed, and the earlier rollback took nothing else with it.
        QCOMPARE(count(), 1);
        QVERIFY(!db.inTransaction());
    }

    // Each quote inside the text is doubled and one is put at either end: the four quotes in the
    // third row become eight, ten with the outer pair. An empty text still gives a literal, not
    // nothing.
    void quotedLiterals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "000123"
                               << "'000123'";
        QTest::newRow("quote doubled") << "O'Brien"
                                       << "'O''Brien'";
        QTest::newRow("injection stays text") << "x' OR '1'='1"
                                              << "'x'' OR ''1''=''1'";
        QTest::newRow("empty") << ""
                               << "''";
    }
    void quotedLiterals() {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(quotedStr(text), literal);
    }
};

// Written out instead of using a QTEST macro because the program has a second role as the child
// process. The flag is examined before qExec(), which would reject it as an unknown option.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String(kOpenFlag)) {
        // The child of unreadableDirectoryIsNamed: prints the message of opening the directory.
        TDatabase db("Confeccao");
        db.params() << QStringLiteral("PATH=") + QString::fromLocal8Bit(argv[2]);
        // Prints an empty line when the open succeeded. The exit code is 0 in both cases; the
        // parent judges by the printed text.
        std::fputs(qPrintable(connectionError(db) + QLatin1Char('\n')), stdout);
        return 0;
    }
    TestDatabase test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_database.moc"
