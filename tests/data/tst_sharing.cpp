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
using testsupport::errorOf;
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

// The output lines of the current header, as the workbench declares them.
struct Lines : TTable {
    TDataSource headerSource;
    TField* produto;
    TField* quantidade;
    TField* chave;
    explicit Lines(Headers& headers) : TTable(QStringLiteral("TFormulacao1")), headerSource(&headers) {
        setTableName(QStringLiteral("FormulacaoConfig2"));
        setFilter(QStringLiteral("ENSA = '2'"));
        setIndexFieldNames(QStringLiteral("Chave"));
        setMasterSource(&headerSource, QStringLiteral("Transformacao"));
        addField(QStringLiteral("Chave2"), TFieldType::AutoInc);
        produto = &addField(QStringLiteral("Produto"), TFieldType::String, 15);
        quantidade = &addField(QStringLiteral("Quantidade"), TFieldType::Float);
        addField(QStringLiteral("ENSA"), TFieldType::String, 1);
        chave = &addField(QStringLiteral("Chave"), TFieldType::String, 5);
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
        for (const char* chave : {"00001", "00001", "00002"})
            m_db->exec(QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA) "
                                      "VALUES ('%1', 'P1', -2, '2')")
                           .arg(QLatin1String(chave)));
    }
    void cleanup() { m_db.reset(); }

    // "not found" only when the engine says that the table does not exist.
    void missingTableIsNamed() {
        TTable table(QStringLiteral("TEmpresa"));
        table.setTableName(QStringLiteral("Cad_Empresa_Antiga"));
        table.addField(QStringLiteral("RazaoSocial"), TFieldType::String, 45);
        QCOMPARE(errorOf([&] { table.open(); }), QStringLiteral("Table 'Cad_Empresa_Antiga' not found"));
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
        const QString message = errorOf([&] { headers.open(); });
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
        m_db->dropConnection(m_db->database());
        const QString onPost = errorOf([&] { headers.post(); });
        QVERIFY2(onPost.contains(QLatin1String("connection"), Qt::CaseInsensitive), qPrintable(onPost));
        QVERIFY(!onPost.contains(QLatin1String("statement handle")));
        QCOMPARE(headers.state(), TDataSetState::Edit);
        headers.cancel();
        headers.close();
        const QString onOpen = errorOf([&] { headers.open(); });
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
        const QString message = errorOf([&] { headers.post(); });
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

    // Another workstation deleted the header this one shows: no line is stored under it,
    // the typing stays, and every stored row stays as it was.
    void noLineUnderAHeaderThatIsGone_data() {
        QTest::addColumn<bool>("newLine");
        QTest::newRow("new line") << true;
        QTest::newRow("edited line") << false;
    }
    void noLineUnderAHeaderThatIsGone() {
        QFETCH(bool, newLine);
        Headers headers;
        Lines lines(headers);
        headers.open();
        lines.open();
        QCOMPARE(lines.recordCount(), 2);
        m_db->exec(QStringLiteral("DELETE FROM Transformacao2 WHERE Transformacao = '00001'"));
        if (newLine) {
            lines.append();
            lines.produto->setAsString(QStringLiteral("P7"));
        } else {
            lines.edit();
        }
        lines.quantidade->setAsFloat(-9);
        const QString message = errorOf([&] { lines.post(); });
        QVERIFY2(message.contains(QLatin1String("holds no row with Transformacao '00001'")),
                 qPrintable(message));
        QCOMPARE(lines.state(), newLine ? TDataSetState::Insert : TDataSetState::Edit);
        QCOMPARE(lines.quantidade->asFloat(), -9.0);
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig2")), QStringLiteral("3"));
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Quantidade = -2")),
                 QStringLiteral("3"));
        // Under a header that is stored, the same line goes in.
        lines.cancel();
        headers.next();
        lines.append();
        lines.produto->setAsString(QStringLiteral("P7"));
        lines.post();
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00002'")),
                 QStringLiteral("2"));
    }

    // A row that another workstation changed or deleted since it was read is not
    // overwritten: the store is refused, the typing stays, and cancelling shows the row as
    // it is stored.
    void staleRowIsNotOverwritten_data() {
        QTest::addColumn<QString>("otherWorkstation");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("shownAfterCancel");
        QTest::newRow("changed")
            << "UPDATE Transformacao2 SET Projeto = 'Camisa polo' WHERE Transformacao = '00001'"
            << "changed by another user"
            << "00001 Camisa polo";
        QTest::newRow("deleted") << "DELETE FROM Transformacao2 WHERE Transformacao = '00001'"
                                 << "Record not found or deleted by another user"
                                 << "00002 Calça";
    }
    void staleRowIsNotOverwritten() {
        QFETCH(QString, otherWorkstation);
        QFETCH(QString, expected);
        QFETCH(QString, shownAfterCancel);
        Headers headers;
        headers.open();
        headers.edit();
        headers.projeto->setAsString(QStringLiteral("Camisa social"));
        m_db->exec(otherWorkstation);
        const QString message = errorOf([&] { headers.post(); });
        QVERIFY2(message.contains(expected), qPrintable(message));
        QCOMPARE(headers.state(), TDataSetState::Edit);
        QCOMPARE(headers.projeto->asString(), QStringLiteral("Camisa social"));
        // Stored again, it is refused again: the other change is not lost.
        QVERIFY(!errorOf([&] { headers.post(); }).isEmpty());
        QCOMPARE(
            column(QStringLiteral("SELECT COUNT(*) FROM Transformacao2 WHERE Projeto = 'Camisa social'")),
            QStringLiteral("0"));
        headers.cancel();
        QCOMPARE(headers.transformacao->asString() + u' ' + headers.projeto->asString(), shownAfterCancel);
    }

    // A text that another program stored as empty text reads as no value: such a row is
    // changed and deleted as any other.
    void emptyStoredTextIsNoChange() {
        m_db->exec(QStringLiteral("UPDATE Transformacao2 SET Projeto = '' WHERE Transformacao = '00001'"));
        m_db->exec(QStringLiteral("UPDATE FormulacaoConfig2 SET Produto = '' WHERE Chave = '00002'"));
        Headers headers;
        Lines lines(headers);
        headers.open();
        lines.open();
        QVERIFY(headers.projeto->isNull());
        headers.edit();
        headers.projeto->setAsString(QStringLiteral("Camisa social"));
        QCOMPARE(errorOf([&] { headers.post(); }), QString());
        QCOMPARE(column(QStringLiteral("SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00001'")),
                 QStringLiteral("Camisa social"));
        headers.last();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(errorOf([&] { lines.deleteRecord(); }), QString());
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00002'")),
                 QStringLiteral("0"));
    }

    // Deleting a row that another workstation deleted already says so; the rows are then
    // shown as they are stored.
    void deletingARowThatIsGone() {
        Headers headers;
        headers.open();
        m_db->exec(QStringLiteral("DELETE FROM Transformacao2 WHERE Transformacao = '00001'"));
        QCOMPARE(errorOf([&] { headers.deleteRecord(); }),
                 QStringLiteral("Record not found or deleted by another user"));
        QCOMPARE(headers.transformacao->asString(), QStringLiteral("00002"));
        QCOMPARE(headers.recordCount(), 1);
    }

    // Two workstations change the same line: the second store is refused.
    void concurrentLineEdits() {
        Headers headers;
        Lines lines(headers);
        headers.open();
        lines.open();
        lines.edit();
        lines.quantidade->setAsFloat(-5);
        m_db->exec(
            QStringLiteral("UPDATE FormulacaoConfig2 SET Quantidade = -3 WHERE Chave2 = (SELECT MIN(Chave2) "
                           "FROM FormulacaoConfig2)"));
        QVERIFY(errorOf([&] { lines.post(); }).contains(QLatin1String("changed by another user")));
        lines.cancel();
        QCOMPARE(lines.quantidade->asFloat(), -3.0);
        lines.edit();
        lines.quantidade->setAsFloat(-5);
        lines.post();
        QCOMPARE(column(QStringLiteral("SELECT MIN(Quantidade) FROM FormulacaoConfig2")),
                 QStringLiteral("-5"));
    }

    // A move whose lines cannot be read goes back: the header shown, its lines and the cursor
    // agree, and what is typed next is stored in that header.
    void failedMoveGoesBack() {
        Headers headers;
        Lines lines(headers);
        headers.open();
        lines.open();
        if (kind() == DbKind::Firebird) {
            // The server drops the connection.
            m_db->dropConnection(m_db->database());
        } else {
            m_db->exec(QStringLiteral("BEGIN EXCLUSIVE"));
            m_db->exec(QStringLiteral("UPDATE Transformacao2 SET Variante = 'x'"));
        }
        QVERIFY(!errorOf([&] { headers.next(); }).isEmpty());
        QCOMPARE(headers.transformacao->asString(), QStringLiteral("00001"));
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.chave->asString(), QStringLiteral("00001"));
        if (kind() == DbKind::Firebird)
            return;
        m_db->exec(QStringLiteral("ROLLBACK"));
        headers.edit();
        headers.projeto->setAsString(QStringLiteral("Camisa nova"));
        headers.post();
        QCOMPARE(
            column(QStringLiteral("SELECT Transformacao FROM Transformacao2 WHERE Projeto = 'Camisa nova'")),
            QStringLiteral("00001"));
        headers.next();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.chave->asString(), QStringLiteral("00002"));
    }

    // A column of another type than the field fails the opening, naming both types; a whole
    // number column behind a floating-point field is fine.
    void columnTypeMustFitTheField_data() {
        QTest::addColumn<QString>("columnType");
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<QString>("expected");
        QTest::newRow("float behind integer")
            << "DOUBLE" << int(TFieldType::Integer)
            << "Type mismatch for field 'Unidade', expecting: Integer actual: Float";
        QTest::newRow("text behind integer")
            << "VARCHAR(10)" << int(TFieldType::Integer)
            << "Type mismatch for field 'Unidade', expecting: Integer actual: String";
        QTest::newRow("integer behind float") << "INTEGER" << int(TFieldType::Float) << "";
        QTest::newRow("integer behind integer") << "INTEGER" << int(TFieldType::Integer) << "";
    }
    void columnTypeMustFitTheField() {
        QFETCH(QString, columnType);
        QFETCH(int, fieldType);
        QFETCH(QString, expected);
        if (columnType == u"DOUBLE" && m_db->dbms() == SqlDbms::Firebird)
            columnType = QStringLiteral("DOUBLE PRECISION");
        m_db->exec(
            QStringLiteral("CREATE TABLE LinhasAntigas (Chave VARCHAR(5) NOT NULL PRIMARY KEY, Unidade %1)")
                .arg(columnType));
        m_db->exec(QStringLiteral("INSERT INTO LinhasAntigas (Chave, Unidade) VALUES ('00001', 3)"));
        TTable table(QStringLiteral("TAntigas"));
        table.setTableName(QStringLiteral("LinhasAntigas"));
        table.addField(QStringLiteral("Chave"), TFieldType::String, 5);
        TField& unidade = table.addField(QStringLiteral("Unidade"), TFieldType(fieldType));
        QCOMPARE(errorOf([&] { table.open(); }), expected);
        if (expected.isEmpty())
            QCOMPARE(unidade.asFloat(), 3.0);
        table.close();
        m_db->exec(QStringLiteral("DROP TABLE LinhasAntigas"));
    }
};

QTEST_GUILESS_MAIN(TestSharing)
#include "tst_sharing.moc"
