// The connection set-up from the settings file, over real settings files and real engine
// configurations in temporary directories.

#include "platform/data/Database.h"
#include "platform/text/Exceptions.h"
#include "schema/Connection.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using plat::TTransIsolation;

Q_DECLARE_METATYPE(TTransIsolation)

namespace {

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    // The members are initialised before the body runs, so the old value is captured before the
    // variable changes. A null value removes the variable, while an empty but non-null one sets it
    // to empty.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // m_wasSet decides the way back, so a variable that did not exist is removed again and not
    // left behind as an empty one. As a destructor it also runs when a failed QCOMPARE returns
    // early from the test.
    ~ScopedEnv() {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive the object; the string literals
    // used here do.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// With the default empty permissions the file keeps the mode the system gives it. Otherwise they
// are set after close, when the text is already written.
void writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions = {}) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    file.write(text);
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

// Owner read and write only, which is mode 0600 on Unix; WorldReadable adds reading for group and
// others, 0644. The password tests differ in this choice.
const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions WorldReadable = OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

} // namespace

class ConnectionSetupTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. The directory is shared by
    // the whole class, so without the removal the "missing file" row could find settings left by
    // an earlier one.
    void init() {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Brivanta.ini"));
        m_conf = m_dir.filePath(QStringLiteral("engine.conf"));
        QFile::remove(m_ini);
        QFile::remove(m_conf);
    }

    void kinds_data() {
        QTest::addColumn<QByteArray>("ini"); // null: no settings file
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<TTransIsolation>("isolation");

        // What comes out when no path is configured: the built-in data folder, in the order the
        // parameters must have, since the lists are compared element by element.
        const QStringList paradoxDefaults{QStringLiteral("PATH=C:\\Sistemas\\Dados"),
                                          QStringLiteral("DEFAULT DRIVER=PARADOX"),
                                          QStringLiteral("ENABLE BCD=FALSE")};
        const QString standard = QStringLiteral("STANDARD");
        QTest::newRow("missing file")
            << QByteArray() << standard << QString() << paradoxDefaults << TTransIsolation::DirtyRead;
        // A file without the [BDados] section counts the same as no file at all.
        QTest::newRow("other section only") << QByteArray("[Outra]\nTipo=MSSQL\nCaminho=X\n") << standard
                                            << QString() << paradoxDefaults << TTransIsolation::DirtyRead;
        QTest::newRow("Standard") << QByteArray("[BDados]\nTipo=Standard\nCaminho=/srv/dados\n") << standard
                                  << QString()
                                  << QStringList{QStringLiteral("PATH=/srv/dados"),
                                                 QStringLiteral("DEFAULT DRIVER=PARADOX"),
                                                 QStringLiteral("ENABLE BCD=FALSE")}
                                  << TTransIsolation::DirtyRead;
        // A missing Tipo means Standard, so the path alone is enough and the isolation stays
        // DirtyRead.
        QTest::newRow("Caminho only")
            << QByteArray("[BDados]\nCaminho=D:\\Dados\n") << standard << QString()
            << QStringList{QStringLiteral("PATH=D:\\Dados"), QStringLiteral("DEFAULT DRIVER=PARADOX"),
                           QStringLiteral("ENABLE BCD=FALSE")}
            << TTransIsolation::DirtyRead;
        // An empty Caminho is taken as written and gives "PATH="; the default folder applies only
        // where the key is absent.
        QTest::newRow("empty Caminho")
            << QByteArray("[BDados]\nTipo=Standard\nCaminho=\n") << standard << QString()
            << QStringList{QStringLiteral("PATH="), QStringLiteral("DEFAULT DRIVER=PARADOX"),
                           QStringLiteral("ENABLE BCD=FALSE")}
            << TTransIsolation::DirtyRead;
        // Here Caminho is an alias and not a folder: it goes to aliasName, the driver name stays
        // empty and no PATH line appears.
        QTest::newRow("MSSQL") << QByteArray("[BDados]\nTipo=MSSQL\nCaminho=Vendas\n") << QString()
                               << QStringLiteral("Vendas") << QStringList{QStringLiteral("USER NAME=sa")}
                               << TTransIsolation::ReadCommitted;
        // The type is matched by exact case, so "standard" is not "Standard". An unknown type
        // still gets the STANDARD driver, but no parameters, and ReadCommitted where Standard has
        // DirtyRead.
        for (const char* tipo : {"standard", "INTERBASE", "Mssql", "Paradox"})
            QTest::newRow(tipo) << QByteArray("[BDados]\nTipo=") + tipo + "\nCaminho=/srv/dados\n"
                                << standard << QString() << QStringList() << TTransIsolation::ReadCommitted;
    }

    void kinds() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, driver);
        QFETCH(QString, alias);
        QFETCH(QStringList, params);
        QFETCH(TTransIsolation, isolation);
        // Null and empty differ here: a null ini leaves the file absent, while an empty one would
        // create a file with no content.
        if (!ini.isNull())
            writeFile(m_ini, ini);

        const schema::ConnectionSetup setup = schema::connectionSetupFromSettings(m_ini);
        QCOMPARE(setup.driverName, driver);
        QCOMPARE(setup.aliasName, alias);
        QCOMPARE(setup.params, params);
        QCOMPARE(setup.isolation, isolation);
    }

    // The rows show the order of preference: a password in the engine configuration wins over
    // ISC_PASSWORD, and the variable fills in when the configuration or its PASSWORD line is
    // absent.
    void interbasePassword_data() {
        QTest::addColumn<QByteArray>("engineConf"); // null: no configuration file
        QTest::addColumn<QByteArray>("iscPassword");
        QTest::addColumn<QString>("expected");

        QTest::newRow("from ISC_PASSWORD") << QByteArray() << QByteArray("ambiente-123") << "ambiente-123";
        QTest::newRow("configuration without password")
            << QByteArray("[Poravi]\nDRIVER=INTERBASE\n") << QByteArray("ambiente-123") << "ambiente-123";
        QTest::newRow("owner-only configuration")
            << QByteArray("[Poravi]\nDRIVER=INTERBASE\nPASSWORD=arquivo-456\n") << QByteArray("ambiente-123")
            << "arquivo-456";
    }

    void interbasePassword() {
        QFETCH(QByteArray, engineConf);
        QFETCH(QByteArray, iscPassword);
        QFETCH(QString, expected);
        writeFile(m_ini, "[BDados]\nTipo=Interbase\nCaminho=servidor:/dados/poravi.fdb\n");
        // The mode matters: the same password in a file others can read is refused, as
        // readablePasswordIsRefused shows.
        if (!engineConf.isNull())
            writeFile(m_conf, engineConf, OwnerOnly);
        // The variable names the path even in the row without a configuration file, so that row
        // also covers a path that leads nowhere.
        ScopedEnv conf("QUINDELMAR_ENGINE_CONF", m_conf.toLocal8Bit());
        ScopedEnv password("ISC_PASSWORD", iscPassword);

        const schema::ConnectionSetup setup = schema::connectionSetupFromSettings(m_ini);
        QCOMPARE(setup.driverName, QString());
        // The alias comes out as the name of the section the password is read from; Caminho goes
        // whole, host and path together, into SERVER NAME.
        QCOMPARE(setup.aliasName, QStringLiteral("Poravi"));
        QCOMPARE(setup.params,
                 (QStringList{QStringLiteral("SERVER NAME=servidor:/dados/poravi.fdb"),
                              QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("password=") + expected}));
        QCOMPARE(setup.isolation, TTransIsolation::ReadCommitted);
    }

    void readablePasswordIsRefused() {
        const QString secret = QStringLiteral("segredo-789");
        writeFile(m_ini, "[BDados]\nTipo=Interbase\nCaminho=servidor:/dados/poravi.fdb\n");
        writeFile(m_conf, "[Poravi]\nDRIVER=INTERBASE\nPASSWORD=" + secret.toUtf8() + "\n", WorldReadable);
        ScopedEnv conf("QUINDELMAR_ENGINE_CONF", m_conf.toLocal8Bit());
        // The null value unsets ISC_PASSWORD for the test, so a password from the developer's own
        // environment cannot take part.
        ScopedEnv password("ISC_PASSWORD", QByteArray());

        // If nothing is thrown the message stays empty and the check for the file name fails, so
        // no separate QFAIL is needed.
        QString message;
        try {
            schema::connectionSetupFromSettings(m_ini);
        } catch (const plat::EDatabaseError& error) {
            message = error.message();
        }
        QVERIFY2(message.contains(m_conf), qPrintable(message));
        // The failure text is fixed and does not print the message, which would put the password
        // into the test log.
        QVERIFY2(!message.contains(secret), "the password shows in the message");
    }

    // The setup replaces what the connection held before and leaves it disconnected.
    void apply_data() {
        // lineCount is the expected number of parameters: 3 for Standard (path, default driver,
        // BCD), 1 for MSSQL (the user name) and 0 for an unknown type.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("lineCount");

        QTest::newRow("Standard") << QByteArray("[BDados]\nTipo=Standard\nCaminho=/srv\n") << "STANDARD"
                                  << QString() << 3;
        QTest::newRow("MSSQL") << QByteArray("[BDados]\nTipo=MSSQL\nCaminho=Vendas\n") << QString()
                               << "Vendas" << 1;
        QTest::newRow("other") << QByteArray("[BDados]\nTipo=Nada\n") << "STANDARD" << QString() << 0;
    }

    void apply() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, driver);
        QFETCH(QString, alias);
        QFETCH(int, lineCount);
        writeFile(m_ini, ini);
        {
            // A connected database to start from: the driver STANDARD on an empty SQLite file.
            QSqlDatabase file =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
            file.setDatabaseName(m_dir.filePath(QStringLiteral("dados.db")));
            QVERIFY(file.open());
            // Creating a table makes SQLite write a real database file for the connection to open
            // later. IF NOT EXISTS is needed because the file stays in the shared directory from
            // one data row to the next.
            QVERIFY(QSqlQuery(file).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS T (A INTEGER)")));
            file.close();
        }
        // Every handle to a connection must be gone before it is removed, or Qt warns that it is
        // still in use; the block above ends the life of the handle.
        QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
        plat::TDatabase db(QStringLiteral("Confeccao"));
        // PATH leads to the folder that holds dados.db. The old user name is there to be replaced:
        // a setup that only added its lines would leave it in the list.
        db.params() << QStringLiteral("PATH=") + m_dir.path() << QStringLiteral("USER NAME=antigo");
        db.open();
        QVERIFY(db.connected());

        const schema::ConnectionSetup setup = schema::connectionSetupFromSettings(m_ini);
        schema::applyConnectionSetup(db, setup);
        // The connection was open a moment ago, so this shows that applying a setup closes it.
        QVERIFY(!db.connected());
        QCOMPARE(db.driverName(), driver);
        QCOMPARE(db.aliasName(), alias);
        QCOMPARE(db.params(), setup.params);
        // The line above compares with the computed setup alone; this fixed count also catches a
        // setup that comes out wrong in the same way on both sides.
        QCOMPARE(db.params().size(), lineCount);
        QCOMPARE(db.transIsolation(), setup.isolation);
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_conf;
};

QTEST_GUILESS_MAIN(ConnectionSetupTest)
#include "tst_connection_setup.moc"
