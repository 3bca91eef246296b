// Transformation numbering: provisional headers are numbered and stored at insertion,
// released ones numbered and left unstored; two workstations never store one code twice.
#include "WorkbenchFixture.h"

#include "platform/text/Exceptions.h"

#include <QCoreApplication>
#include <QProcess>

using namespace plat;
using testsupport::DbKind;

namespace {

// Checks how new headers get their codes: one more than the greatest code in their own table,
// padded to five digits. Most tests insert through the window's datasets and compare the code, the
// state and the stored rows. The last test starts this same executable twice as worker processes,
// and main() uses this flag to tell a worker from a normal test run.
const char* const kWorkerFlag = "--number-headers";

// Run by the worker processes: adds `count` headers through the window's own insertion.
int numberHeaders(int count) {
    // The window is never shown, so FormCreate() is called by hand. Each insert() numbers and
    // stores its header by itself, which is why the loop has no post().
    TFFormula02 window;
    window.FormCreate();
    for (int i = 0; i < count; ++i)
        window.TTransformacao.insert();
    return 0;
}

} // namespace

class TestNumbering : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }

    void nextProvisionalCode_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty table") << QStringList{} << "00001";
        QTest::newRow("after 00041") << QStringList{"00001", "00041"} << "00042";
        QTest::newRow("after 00999") << QStringList{"00999"} << "01000";
        // The greatest code is found by text order, not by value: "123" sorts after "00200", so
        // the next code is 123 + 1 = 124, written 00124, and not 00201.
        QTest::newRow("short code sorts last") << QStringList{"00001", "00200", "123"} << "00124";
    }
    void nextProvisionalCode() {
        QFETCH(QStringList, codes);
        QFETCH(QString, expected);
        QStringList sql;
        for (const QString& code : codes)
            sql << headerSql(code);
        WorkbenchFixture f(kind(), sql);
        QCOMPARE(f.w().ContarRegistro.Novo(), QStringLiteral("0")); // as loaded with the window
        // A product creation may have left another width behind.
        f.w().ContarRegistro.setCasasDecimais(8);
        // The width of 8 set just before must not show: the code still has five digits.
        f.w().TTransformacao.insert();
        // Browse without a post() here proves that the insertion itself stored the header.
        QCOMPARE(f.w().TTransformacao.state(), TDataSetState::Browse);
        QCOMPARE(f.w().TTransformacaoTransformacao->asString(), expected);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Transformacao2 WHERE Transformacao = '%1'")
                             .arg(expected)),
                 1);
        QVERIFY(f.dialogs.shown().empty());
    }

    // The next code comes from the greatest one left in the table, with no separate counter: once
    // 00002 is gone, 00001 leads to 00002 again.
    void deletingTheGreatestCodeFreesIt() {
        WorkbenchFixture f(kind(), {headerSql("00001"), headerSql("00002")});
        f.w().TTransformacao.last();
        f.dialogs.answer(TModalResult::Yes);
        f.w().TTransformacao.deleteRecord();
        f.w().TTransformacao.insert();
        QCOMPARE(f.w().TTransformacaoTransformacao->asString(), QStringLiteral("00002"));
    }

    void unreadableLastCodeStopsTheNumbering() {
        WorkbenchFixture f(kind(), {headerSql("00001"), headerSql("12A45")});
        try {
            f.w().TTransformacao.insert();
            QFAIL("numbered");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("'12A45' is not a valid integer value"));
        }
        // The failure leaves an open insertion without a code, so it has to be cancelled before
        // the rows are counted.
        QCOMPARE(f.w().TTransformacao.state(), TDataSetState::Insert);
        QVERIFY(f.w().TTransformacaoTransformacao->isNull());
        f.w().TTransformacao.cancel();
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2"), 2);
    }

    // 99999 + 1 would need a sixth digit, so numbering stops with an error and nothing is stored.
    void noCodeBeyond99999() {
        WorkbenchFixture f(kind(), {headerSql("99999")});
        try {
            f.w().TTransformacao.insert();
            QFAIL("numbered");
        } catch (const Exception& e) {
            QVERIFY(e.message().contains("99999"));
        }
        QCOMPARE(f.w().TTransformacao.state(), TDataSetState::Insert);
        f.w().TTransformacao.cancel();
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2"), 1);
    }

    void releasedHeaderIsNumberedButNotStored() {
        WorkbenchFixture f(kind(),
                           {"INSERT INTO Transformacao (Transformacao, Produto) VALUES ('00007', 'P1')",
                            headerSql("00050")});
        f.w().TTransformacaoReal.open();
        f.w().TTransformacaoReal.insert();
        QCOMPARE(f.w().TTransformacaoReal.state(), TDataSetState::Insert);
        // Released headers are numbered from their own table: 00007 leads to 00008, whatever the
        // provisional 00050 says.
        QCOMPARE(f.w().TTransformacaoRealTransformacao->asString(), QStringLiteral("00008"));
        QVERIFY(!f.w().TTransformacaoReal2.active());
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao"), 1);
        f.w().TTransformacaoReal.cancel();
        f.w().TTransformacaoReal.close();
    }

    // Another workstation stores the code this one has just read: this one takes the next.
    void codeTakenMeanwhileIsNumberedAgain() {
        WorkbenchFixture f(kind(), {headerSql("00001")});
        int interleaved = 0;
        // Closing TTransformacao2 marks the moment after the last code was read and before the new
        // header is stored. The counter lets only the first close add the rival 00002, so the
        // second attempt can succeed with 00003.
        f.w().TTransformacao2.afterClose = [&](TDataSet&) {
            if (interleaved++ == 0)
                f.db.exec(headerSql("00002", "outra estação"));
        };
        f.w().TTransformacao.insert();
        QCOMPARE(f.w().TTransformacaoTransformacao->asString(), QStringLiteral("00003"));
        QCOMPARE(f.column("SELECT Transformacao FROM Transformacao2 ORDER BY Transformacao"),
                 (QStringList{"00001", "00002", "00003"}));
    }

    void twoProcessesNumberAtOnce() {
        WorkbenchFixture f(kind());
        const int perProcess = 15;
        QList<QProcess*> workers;
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess(this);
            // A worker receives only the flag and the count as arguments; starting it in the
            // database's directory ties it to this fixture.
            p->setWorkingDirectory(f.db.dir());
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QCoreApplication::applicationFilePath(), {kWorkerFlag, QString::number(perProcess)});
            workers << p;
        }
        // Waiting starts only after both workers are running, so that they compete for the codes.
        for (QProcess* p : workers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2"), 2 * perProcess);
        QCOMPARE(f.count("SELECT COUNT(DISTINCT Transformacao) FROM Transformacao2"), 2 * perProcess);
        // Thirty distinct codes with 00030 as the greatest also mean that no number was skipped.
        QCOMPARE(f.column("SELECT MAX(Transformacao) FROM Transformacao2"), QStringList{"00030"});
    }
};

int main(int argc, char** argv) {
    // Must come before qExec(), which would take the worker's arguments for test options.
    if (argc == 3 && qstrcmp(argv[1], kWorkerFlag) == 0) {
        QApplication app(argc, argv);
        try {
            return numberHeaders(QString::fromLatin1(argv[2]).toInt());
        } catch (const plat::Exception& e) {
            // A worker that fails reports the reason, which the forwarded channels bring into the
            // test's output, and its exit code 1 fails the parent's check.
            qCritical("%s", qPrintable(e.message()));
            return 1;
        }
    }
    QApplication app(argc, argv);
    TestNumbering test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_numbering.moc"
