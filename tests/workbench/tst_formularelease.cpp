// Release of a provisional formula from the "Executar fórmula" button: the made product's
// cost, the released header and the copies of the lines, stored together or not at all.
#include "CommandTestSupport.h"

#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

using namespace plat;
using testsupport::DbKind;

namespace {

const char* const kWorkerFlag = "--release";

QString releasedSql(const QString& code, const QString& produto) {
    return QStringLiteral("INSERT INTO Transformacao (Transformacao, Produto) VALUES ('%1', %2)")
        .arg(code, quotedStr(produto));
}

QString fullLineSql(const QString& chave, const QString& produto, double quantidade, const QString& ensa,
                    const QString& unidade, const QString& percentual) {
    return QStringLiteral(
               "INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA, Unidade, Percentual) "
               "VALUES ('%1', %2, %3, '%4', %5, %6)")
        .arg(chave, quotedStr(produto), QString::number(quantidade), ensa, unidade, percentual);
}

QString madeProductSql(const QString& header, const QString& produto) {
    return QStringLiteral("UPDATE Transformacao2 SET Produto = %1 WHERE Transformacao = '%2'")
        .arg(quotedStr(produto), header);
}

// Header 00001 makes 000100 from two output lines (-2 at 10.00 with unit 3 and 50 %, -0.5
// at 4.00 without unit or percentage) and has its input line; 00002 has an output line but
// no made product; 00003 makes AB'C from its input line alone. One formula is released
// already, as 00007.
QStringList formulas() {
    return {productSql("000010", "Linha", 10.0),
            productSql("000020", "Agulha", 4.0),
            productSql("000100", "Camisa", 0.0),
            "INSERT INTO Cad_Produtos (Produto, Descricao, Custo) VALUES ('AB''C', 'Aspas', 3)",
            headerSql("00001", "Camisa"),
            headerSql("00002", "Sem produto"),
            headerSql("00003", "Aspas"),
            madeProductSql("00001", "000100"),
            madeProductSql("00003", "AB'C"),
            fullLineSql("00001", "000010", -2, "2", "3", "50"),
            fullLineSql("00001", "000020", -0.5, "2", "NULL", "NULL"),
            fullLineSql("00001", "000100", 1, "1", "0", "100"),
            lineSql("00002", "000010", -1),
            fullLineSql("00003", "AB'C", 1, "1", "0", "100"),
            releasedSql("00007", "000555")};
}

struct Window : CommandWindow {
    Window(DbKind kind, const QStringList& sql, const QString& header = "00001")
        : CommandWindow(kind, sql, header) {}
    double cost(const QString& produto) {
        QSqlQuery q(db.raw());
        q.exec("SELECT Custo FROM Cad_Produtos WHERE Produto = " + quotedStr(produto));
        return q.next() ? q.value(0).toDouble() : -1;
    }
};

// Worker: releases header `code`; with a marker path it waits inside its transaction after
// copying the lines.
int releaseFormula(const QString& code, const QString& marker) {
    TFFormula02 window;
    window.FormCreate();
    if (!marker.isEmpty())
        window.TFormulacao2Real.afterPost = [&](TDataSet&) { signalAndWait(marker, 1500); };
    return runCommand(window, code, 1, &TFFormula02::SpeedButton2Click);
}

} // namespace

class TestFormulaRelease : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    void releasesTheFormula() {
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        QCOMPARE(CustoTotal, 22.0);
        const QStringList provisional =
            f.column("SELECT Transformacao || Produto FROM Transformacao2 ORDER BY 1") +
            f.column("SELECT Chave || Produto || ENSA FROM FormulacaoConfig2 ORDER BY 1");
        w.TFormulacao1.last();
        f.release();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        QCOMPARE(f.column("SELECT Transformacao FROM Transformacao WHERE Produto = '000100'"),
                 QStringList{"00008"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008'"), 3);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008' AND Produto = '000010' "
                         "AND Quantidade = -2 AND ENSA = '2' AND Unidade = 3 AND Percentual = 50"),
                 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008' AND Produto = '000020' "
                         "AND Quantidade = -0.5 AND ENSA = '2' AND Unidade = 0 AND Percentual = 0"),
                 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008' AND Produto = '000100' "
                         "AND Quantidade = 1 AND ENSA = '1' AND Unidade = 0 AND Percentual = 100"),
                 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave2 IS NULL"), 0);
        QCOMPARE(f.cost("000100"), 22.0);
        QCOMPARE(f.column("SELECT Transformacao || Produto FROM Transformacao2 ORDER BY 1") +
                     f.column("SELECT Chave || Produto || ENSA FROM FormulacaoConfig2 ORDER BY 1"),
                 provisional);
        // Where the window stands afterwards.
        QVERIFY(!ConfirmarExclusao);
        QCOMPARE(w.TFormulacao1.recNo(), 0);
        QCOMPARE(w.TFormulacao2.recNo(), 0);
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000100"));
        QVERIFY(!w.TTransformacaoReal.active());
        QVERIFY(!w.TFormulacao2Real.active());
        QVERIFY(w.TFormulacao1Real.active());
        QVERIFY(allBrowsing(w));

        // The same formula again: refused, nothing changes, the cost included.
        const QStringList before = snapshot(f);
        CustoTotal = 99;
        f.release();
        QCOMPARE(f.dialogs.texts(),
                 QStringList{"Esta formula já foi criada anteriormente e não vai ser criada novamente"});
        QCOMPARE(snapshot(f), before);
        QVERIFY(!ConfirmarExclusao);

        // The first deletion of any header after a release asks nothing; the next one asks.
        f.dialogs.clear();
        w.TTransformacao.last();
        w.TTransformacao.deleteRecord();
        QVERIFY(f.dialogs.shown().empty());
        f.dialogs.answer(TModalResult::No);
        QVERIFY_THROWS_EXCEPTION(EAbort, w.TTransformacao.deleteRecord());
        QCOMPARE(f.dialogs.texts(), QStringList{"Deseja excluir ?"});
    }

    void refusals_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("extraSql");
        QTest::addColumn<QString>("message");
        const QString released = "Esta formula já foi criada anteriormente e não vai ser criada novamente";
        QTest::newRow("released before")
            << "00001" << QStringList{releasedSql("00003", "000100")} << released;
        QTest::newRow("released twice before")
            << "00001" << QStringList{releasedSql("00002", "000100"), releasedSql("00004", "000100")}
            << released;
        QTest::newRow("code with a quote released before")
            << "00003" << QStringList{releasedSql("00003", "AB'C")} << released;
        QTest::newRow("no made product") << "00002" << QStringList{} << "O KVR precisa ser criado.";
        QTest::newRow("made product without its line")
            << "00002" << QStringList{madeProductSql("00002", "000010")} << "O KVR precisa ser criado.";
    }
    void refusals() {
        QFETCH(QString, header);
        QFETCH(QStringList, extraSql);
        QFETCH(QString, message);
        Window f(kind(), formulas() + extraSql, header);
        const QStringList before = snapshot(f);
        f.release();
        QCOMPARE(f.dialogs.texts(), QStringList{message});
        QCOMPARE(snapshot(f), before);
        QVERIFY(ConfirmarExclusao);
        QVERIFY(!f.w().TTransformacaoReal.active());
        QVERIFY(allBrowsing(f.w()));
    }

    // The input line alone, under a code with a quote; the cost is the current total (0).
    void inputLineOnly() {
        Window f(kind(), formulas(), "00003");
        QCOMPARE(CustoTotal, 0.0);
        f.release();
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(f.column("SELECT Transformacao FROM Transformacao WHERE Produto = 'AB''C'"),
                 QStringList{"00008"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008' AND ENSA = '1' "
                         "AND Produto = 'AB''C'"),
                 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig"), 1);
        QCOMPARE(f.cost("AB'C"), 0.0);
    }

    // A made product missing from the catalogue gets no cost; the release goes on.
    void madeProductNotInTheCatalogue() {
        Window f(kind(),
                 formulas() << madeProductSql("00002", "000999") << lineSql("00002", "000999", 1, "1"),
                 "00002");
        f.release();
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(f.column("SELECT Transformacao FROM Transformacao WHERE Produto = '000999'"),
                 QStringList{"00008"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008'"), 2);
        QCOMPARE(f.cost("000999"), -1.0);
    }

    // Another workstation created the formula's made product, or deleted the formula, after
    // this window read its header: the release is refused with nothing written and the
    // window shows the header as stored; released then, it carries the made product.
    void headerChangedByAnotherWorkstation_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("made product created") << false;
        QTest::newRow("header deleted") << true;
    }
    void headerChangedByAnotherWorkstation() {
        QFETCH(bool, deleted);
        Window f(kind(), formulas(), deleted ? "00001" : "00002");
        TFFormula02& w = f.w();
        if (deleted) {
            f.db.exec("DELETE FROM FormulacaoConfig2 WHERE Chave = '00001'");
            f.db.exec("DELETE FROM Transformacao2 WHERE Transformacao = '00001'");
        } else {
            f.db.exec(madeProductSql("00002", "000100"));
            f.db.exec(lineSql("00002", "000100", 1, "1"));
            // Its lines are read again when the window comes back to it; the header is not.
            w.TTransformacao.findNearest({"00001"});
            w.TTransformacao.findNearest({"00002"});
            QCOMPARE(w.TFormulacao2.recordCount(), 1);
            QCOMPARE(w.TTransformacaoProduto->asString(), QString());
        }
        const QStringList before = snapshot(f);
        f.release();
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        QVERIFY2(
            f.dialogs.texts()[0].contains(deleted ? "deleted by another user" : "changed by another user"),
            qPrintable(f.dialogs.texts()[0]));
        QCOMPARE(snapshot(f), before);
        QVERIFY(ConfirmarExclusao);
        QVERIFY(allBrowsing(w));
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00002"));
        if (deleted)
            return;
        QCOMPARE(w.TTransformacaoProduto->asString(), QStringLiteral("000100"));
        f.dialogs.clear();
        f.release();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        QCOMPARE(f.column("SELECT Produto FROM Transformacao WHERE Transformacao = '00008'"),
                 QStringList{"000100"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao WHERE Produto IS NULL OR Produto = ''"), 0);
    }

    // Another workstation changed the formula's lines after this window read them: the
    // release is refused with nothing stored, the window shows the lines and totals as
    // stored, and the next click releases those lines with their cost.
    void linesChangedByAnotherWorkstation_data() {
        QTest::addColumn<QString>("otherSql");
        QTest::addColumn<double>("cost");
        QTest::addColumn<int>("outputLines");
        QTest::newRow("line added") << lineSql("00001", "000010", -1) << 32.0 << 3;
        QTest::newRow("line removed")
            << QString("DELETE FROM FormulacaoConfig2 WHERE Chave = '00001' AND Produto = '000020'") << 20.0
            << 1;
        QTest::newRow("quantity changed")
            << QString("UPDATE FormulacaoConfig2 SET Quantidade = -3 WHERE Chave = '00001' AND "
                       "Produto = '000010'")
            << 32.0 << 2;
    }
    void linesChangedByAnotherWorkstation() {
        QFETCH(QString, otherSql);
        QFETCH(double, cost);
        QFETCH(int, outputLines);
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        f.db.exec(otherSql);
        const QStringList before = snapshot(f);
        f.release();
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        QVERIFY2(f.dialogs.texts()[0].contains("changed by another user"), qPrintable(f.dialogs.texts()[0]));
        QCOMPARE(snapshot(f), before);
        QVERIFY(ConfirmarExclusao);
        QVERIFY(allBrowsing(w));
        QCOMPARE(w.TFormulacao1.recordCount(), outputLines);
        QCOMPARE(w.LCusto->caption(), formatNumber("%8.2n", cost));
        f.dialogs.clear();
        f.release();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        QCOMPARE(f.cost("000100"), cost);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008' AND ENSA = '2'"),
                 outputLines);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008' AND ENSA = '1'"), 1);
    }

    // The product that this window has just created is released with its cost.
    void createdProductIsReleased() {
        Window f(kind(), {productSql("000010", "Linha", 177.39), productSql("000020", "Forro", 157.76),
                          headerSql("00001", "Camisa"), lineSql("00001", "000020", -0.5),
                          lineSql("00001", "000010", -2)});
        f.create();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        f.release();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        QCOMPARE(f.column("SELECT Produto FROM Transformacao"), QStringList{"000021"});
        QCOMPARE(f.cost("000021"), 2 * 177.39 + 0.5 * 157.76);
    }

    // A new line of this window, stored by the click, is no change of another workstation.
    void newPendingLineIsReleased() {
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        w.TFormulacao1.first();
        w.TFormulacao1.insert();
        w.TFormulacao1Produto->setAsString("000020");
        w.TFormulacao1Quantidade->setAsFloat(1);
        f.release();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        QCOMPARE(f.cost("000100"), 26.0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00008' AND ENSA = '2'"), 3);
    }

    void noHeaderAtAll() {
        Window f(kind(), {productSql("000010", "Linha", 10.0)}, QString());
        f.release();
        QCOMPARE(f.dialogs.texts(), QStringList{"O KVR precisa ser criado."});
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao"), 0);
    }

    // A code that sorts out of order is the greatest: the code after it exists already.
    void releasedCodeTakenIsNumberedAgain() {
        Window f(kind(), formulas() << releasedSql("00124", "000555") << releasedSql("123", "000555"));
        f.release();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        QCOMPARE(f.column("SELECT Transformacao FROM Transformacao WHERE Produto = '000100'"),
                 QStringList{"00125"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00125'"), 3);
    }

    // A pending output line is stored first: the cost and the copy both have it.
    void pendingOutputLineFirst() {
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        w.TFormulacao1.first();
        w.TFormulacao1.edit();
        w.TFormulacao1Quantidade->setAsFloat(4); // stored as -4
        f.release();
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(
            f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Produto = '000010' AND Quantidade = -4"),
            1);
        QCOMPARE(
            f.count("SELECT COUNT(*) FROM FormulacaoConfig WHERE Produto = '000010' AND Quantidade = -4"), 1);
        QCOMPARE(f.cost("000100"), 42.0);
        QCOMPARE(w.LCusto->caption(), QStringLiteral("   42,00"));
    }

    void refusedPendingLine() {
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        const QStringList before = snapshot(f);
        w.TFormulacao1.first();
        w.TFormulacao1.edit();
        w.TFormulacao1Produto->setAsString("888888");
        f.release();
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto não cadastrado."});
        QCOMPARE(snapshot(f), before);
        QVERIFY(ConfirmarExclusao);
        // The refused line stays as the user gave it.
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Edit);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("888888"));
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Browse);
    }

    // The last copied line refused by the database: no cost, no header, no line stays,
    // also in the released lines the window holds open from an earlier release.
    void failureInTheLastStepChangesNothing() {
        Window f(kind(), formulas(), "00003");
        TFFormula02& w = f.w();
        f.release();
        QVERIFY(w.TFormulacao1Real.active());
        ConfirmarExclusao = true;
        refuseRows(f, "FormulacaoConfig", "1");
        w.TTransformacao.findNearest({"00001"});
        const QStringList before = snapshot(f);
        const int releasedLines = w.TFormulacao1Real.recordCount();
        f.release();
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        QCOMPARE(f.dialogs.shown()[0].type, TMsgDlgType::Error);
        QVERIFY2(f.dialogs.texts()[0].contains("linha recusada"), qPrintable(f.dialogs.texts()[0]));
        QCOMPARE(snapshot(f), before);
        QVERIFY(ConfirmarExclusao);
        QVERIFY(allBrowsing(w));
        QCOMPARE(w.TFormulacao1Real.recordCount(), releasedLines);
        QVERIFY(!w.TTransformacaoReal.active());
        QVERIFY(!w.TFormulacao2Real.active());
        QVERIFY(w.TProdutos.locate("Produto", {"000100"}));
        QCOMPARE(w.TProdutosCusto->asFloat(), 0.0);
    }

    // Two workstations release one formula at once, the first waiting inside its transaction:
    // one release, and the second is refused with the message.
    void twoProcessesReleaseAtOnce() {
        if (kind() == DbKind::Odbc)
            QSKIP("The ODBC kind stands in for SQL Server on the SQLite ODBC driver, whose deferred "
                  "transactions report a busy database instead of waiting for each other.");
        WorkbenchFixture f(kind(), formulas());
        const QString marker = f.db.dir() + "/primeiro";
        QProcess* first = startWorker(this, f, {kWorkerFlag, "00001", marker});
        QVERIFY(waitForFile(marker, 60000));
        QProcess* second = startWorker(this, f, {kWorkerFlag, "00001"});
        QStringList said;
        for (QProcess* p : {first, second}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            said << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        }
        QCOMPARE(said, (QStringList{
                           "", "Esta formula já foi criada anteriormente e não vai ser criada novamente"}));
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao WHERE Produto = '000100'"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig"), 3);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], kWorkerFlag) == 0) {
        try {
            return releaseFormula(QString::fromLocal8Bit(argv[2]),
                                  argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
        } catch (const plat::Exception& e) {
            qCritical("%s", qPrintable(e.message()));
            return 1;
        }
    }
    TestFormulaRelease test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formularelease.moc"
