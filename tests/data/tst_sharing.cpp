// Two workstations on one database, run once per database kind: the program's connection
// `Confeccao` and a second connection of another workstation (TestDatabase::raw()).
#include "platform/data/Database.h"
#include "platform/data/Table.h"
#include "platform/data/WaitIndicator.h"
#include "platform/text/Exceptions.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <functional>

using namespace plat;
using testsupport::DbKind;
using testsupport::TestDatabase;

namespace {

// Records the waits the platform shows (the forms layer shows them as the wait cursor).
class WaitProbe : public WaitIndicator {
public:
    WaitProbe() { install(this); }
    ~WaitProbe() override { install(nullptr); }
    qint64 longest = 0;

protected:
    void beginWait() override { m_clock.start(); }
    void endWait() override { longest = std::max(longest, m_clock.elapsed()); }

private:
    QElapsedTimer m_clock;
};

QString failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

struct Headers : TTable {
    TField* transformacao;
    TField* projeto;
    Headers() : TTable(QStringLiteral("TTransformacao")) {
        setTableName(QStringLiteral("Transformacao2"));
        setIndexFieldNames(QStringLiteral("Transformacao"));
        transformacao = &addField(QStringLiteral("Transformacao"), TFieldType::String, 5);
        projeto = &addField(QStringLiteral("Projeto"), TFieldType::String, 50);
    }
};

} // namespace

class TestSharing : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    static DbKind kind() { return testsupport::globalKind(); }
    QString column(const QString& sql) {
        QSqlQuery q(m_db->raw());
        return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // The other workstation holds a write lock on header 00001 until it rolls back.
    void lockHeader() {
        QSqlDatabase raw = m_db->raw();
        if (m_db->dbms() == SqlDbms::SQLite)
            m_db->exec(QStringLiteral("BEGIN IMMEDIATE"));
        else
            QVERIFY(raw.transaction());
        m_db->exec(QStringLiteral(
            "UPDATE Transformacao2 SET Projeto = 'da outra estação' WHERE Transformacao = '00001'"));
    }
    void unlock() {
        if (m_db->dbms() == SqlDbms::SQLite)
            m_db->exec(QStringLiteral("ROLLBACK"));
        else
            QVERIFY(m_db->raw().rollback());
    }

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }

    void init() {
        m_db = std::make_unique<TestDatabase>(kind());
        m_db->exec(
            QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('00001', 'Camisa')"));
        m_db->exec(
            QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('00002', 'Calça')"));
    }
    void cleanup() { m_db.reset(); }

    // "not found" only when the engine says that the table does not exist.
    void missingTableIsNamed() {
        TTable table(QStringLiteral("TEmpresa"));
        table.setTableName(QStringLiteral("Cad_Empresa_Antiga"));
        table.addField(QStringLiteral("RazaoSocial"), TFieldType::String, 45);
        QCOMPARE(failure([&] { table.open(); }), QStringLiteral("Table 'Cad_Empresa_Antiga' not found"));
    }

    // A database locked by another workstation: the engine's word, within the wait limit.
    void lockedDatabaseOpensWithTheEngineError() {
        if (m_db->dbms() == SqlDbms::Firebird)
            QSKIP("Firebird readers never wait for writers");
        m_db->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        m_db->exec(QStringLiteral("UPDATE Transformacao2 SET Projeto = 'x' WHERE Transformacao = '00002'"));
        Headers headers;
        QElapsedTimer clock;
        clock.start();
        const QString message = failure([&] { headers.open(); });
        const qint64 waited = clock.elapsed();
        m_db->exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(message.contains(QLatin1String("database is locked")), qPrintable(message));
        QVERIFY2(waited >= 3000 && waited < 8000, qPrintable(QString::number(waited)));
        headers.open();
        QCOMPARE(headers.recordCount(), 2);
    }

    // The server has dropped the connection: the engine says so, on reading and on storing.
    void lostConnectionIsReported() {
        if (kind() != DbKind::Firebird)
            QSKIP("only a server connection can be lost");
        Headers headers;
        headers.open();
        headers.edit();
        headers.projeto->setAsString(QStringLiteral("Camisa nova"));
        QSqlQuery own(m_db->database().connection());
        QVERIFY(own.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) && own.next());
        const QString id = own.value(0).toString();
        own.finish();
        m_db->exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id));
        const QString onPost = failure([&] { headers.post(); });
        QVERIFY2(onPost.contains(QLatin1String("connection"), Qt::CaseInsensitive), qPrintable(onPost));
        QVERIFY(!onPost.contains(QLatin1String("statement handle")));
        QCOMPARE(headers.state(), TDataSetState::Edit);
        headers.cancel();
        headers.close();
        const QString onOpen = failure([&] { headers.open(); });
        QVERIFY2(onOpen.contains(QLatin1String("connection"), Qt::CaseInsensitive), qPrintable(onOpen));
        QVERIFY(!onOpen.contains(QLatin1String("not found")));
    }

    // A store against a row that another workstation holds locked waits about five
    // seconds with the wait shown, fails with a message, keeps the typing, and works
    // once the lock is gone.
    void busyStoreWaitsAtMostFiveSeconds() {
        Headers headers;
        headers.open();
        headers.edit();
        headers.projeto->setAsString(QStringLiteral("Camisa nova"));
        lockHeader();
        WaitProbe probe;
        QElapsedTimer clock;
        clock.start();
        const QString message = failure([&] { headers.post(); });
        const qint64 waited = clock.elapsed();
        unlock();
        QVERIFY2(!message.isEmpty(), "stored over a lock");
        QVERIFY2(message.contains(QLatin1String("locked"), Qt::CaseInsensitive), qPrintable(message));
        QVERIFY2(waited >= 3000 && waited < 8000, qPrintable(QString::number(waited)));
        QVERIFY2(probe.longest >= 3000, qPrintable(QString::number(probe.longest)));
        QCOMPARE(headers.state(), TDataSetState::Edit);
        QCOMPARE(headers.projeto->asString(), QStringLiteral("Camisa nova"));
        headers.post();
        QCOMPARE(column(QStringLiteral("SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00001'")),
                 QStringLiteral("Camisa nova"));
    }
};

QTEST_GUILESS_MAIN(TestSharing)
#include "tst_sharing.moc"
