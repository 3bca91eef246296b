// Connections: the driver STANDARD, aliases of the engine configuration, and their errors.
#include "platform/data/Database.h"
#include "platform/data/EngineConfig.h"
#include "platform/text/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace plat;

namespace {

void writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(permissions);
}

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// dados.db with one table T (A VARCHAR(5)) in `dir`.
void createDadosDb(const QString& dir) {
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        raw.setDatabaseName(QDir(dir).filePath("dados.db"));
        QVERIFY(raw.open());
        QSqlQuery(raw).exec("CREATE TABLE T (A VARCHAR(5))");
    }
    QSqlDatabase::removeDatabase("fixture");
}

QString connectionError(TDatabase& db) {
    try {
        db.open();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString conf() const { return m_dir.filePath("engine.conf"); }

private slots:
    void init() { qputenv("QUINDELMAR_ENGINE_CONF", conf().toLocal8Bit()); }
    void cleanup() {
        qunsetenv("QUINDELMAR_ENGINE_CONF");
        QFile::remove(conf());
    }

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
        writeFile(conf(), "[STANDARD]\nPATH=" + m_dir.path().toUtf8() + "\n", kOwnerOnly);
        db.open();
        QVERIFY(db.connected());
    }

    void connectionErrors_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing directory")
            << "STANDARD"
            << "" << QStringList{"PATH=/nao/existe"} << "directory '/nao/existe' does not exist";
        QTest::newRow("directory without the file")
            << "STANDARD"
            << "" << QStringList{"PATH=" + m_dir.path()} << "dados.db' does not exist";
        QTest::newRow("empty path") << "STANDARD"
                                    << "" << QStringList{"PATH="} << "does not exist";
        QTest::newRow("unknown alias") << ""
                                       << "Vendas" << QStringList{} << "Unknown database alias: Vendas";
        QTest::newRow("unknown driver") << "PARADOX7"
                                        << "" << QStringList{} << "Unknown database driver: PARADOX7";
    }
    void connectionErrors() {
        QFETCH(QString, driver);
        QFETCH(QString, alias);
        QFETCH(QStringList, params);
        QFETCH(QString, expected);
        QFile::remove(m_dir.filePath("dados.db"));
        QString cwd = QDir::currentPath();
        QDir::setCurrent(QDir::tempPath()); // "PATH=" falls back to the working directory
        TDatabase db("Confeccao");
        if (alias.isEmpty())
            db.setDriverName(driver);
        else
            db.setAliasName(alias);
        db.params() = params;
        const QString message = connectionError(db);
        QDir::setCurrent(cwd);
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY(!db.connected());
    }

    void passwordOnlyInAnOwnerOnlyFile() {
        writeFile(conf(), "[Poravi]\nDRIVER=INTERBASE\nSERVER NAME=127.0.0.1:/x.fdb\nPASSWORD=segredo42\n",
                  kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        try {
            EngineConfig::interbasePassword();
            QFAIL("a readable password was taken");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.message().contains("chmod 600"));
            QVERIFY(!e.message().contains("segredo42"));
        }
        QFile(conf()).setPermissions(kOwnerOnly);
        QCOMPARE(EngineConfig::interbasePassword(), QStringLiteral("segredo42"));
        writeFile(conf(), "[Poravi]\nDRIVER=INTERBASE\n", kOwnerOnly);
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
        const QString database = qEnvironmentVariable("QUINDELMAR_TEST_FB_DATABASE");
        QTest::newRow("wrong password") << database << "senha-errada-77"
                                        << "password";
        QTest::newRow("unreachable server") << "127.0.0.1/1:/nada.fdb"
                                            << "senha-errada-77"
                                            << "Unable to complete network request";
    }
    void firebirdErrors() {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        if (qEnvironmentVariable("QUINDELMAR_TEST_FB_DATABASE").isEmpty()) {
            if (qEnvironmentVariableIntValue("QUINDELMAR_TEST_REQUIRE_ALL"))
                QFAIL("QUINDELMAR_TEST_FB_DATABASE is not set");
            QSKIP("no Firebird test server");
        }
        writeFile(conf(), "[Poravi]\nDRIVER=INTERBASE\n", kOwnerOnly);
        TDatabase db("Confeccao");
        db.setAliasName("Poravi");
        db.params() << "SERVER NAME=" + server << "USER NAME=SYSDBA"
                    << "password=" + password;
        const QString message = connectionError(db);
        QVERIFY2(message.contains(expected, Qt::CaseInsensitive), qPrintable(message));
        QVERIFY(!message.contains(password));
    }

    void transactionGuardRollsBack() {
        createDadosDb(m_dir.path());
        TDatabase db("Confeccao");
        db.params() << "PATH=" + m_dir.path();
        db.open();
        auto count = [&] {
            QSqlQuery q(db.connection());
            q.exec("SELECT COUNT(*) FROM T");
            q.next();
            return q.value(0).toInt();
        };
        {
            TransactionGuard guard(db);
            QSqlQuery(db.connection()).exec("INSERT INTO T VALUES ('a')");
        }
        QCOMPARE(count(), 0);
        {
            TransactionGuard guard(db);
            QSqlQuery(db.connection()).exec("INSERT INTO T VALUES ('b')");
            guard.commit();
        }
        QCOMPARE(count(), 1);
        QVERIFY(!db.inTransaction());
    }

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

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
