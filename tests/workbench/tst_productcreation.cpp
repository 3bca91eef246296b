// Product creation from the "Criar Produto" button: the new catalogue product, the made
// product of the header and its input line, stored together or not at all.
#include "CommandTestSupport.h"

#include "platform/forms/DBControls.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

using namespace plat;
using testsupport::DbKind;

namespace {

// First argument that turns this test program into a worker; main looks for it before it starts
// the tests, and twoProcessesCreateAtOnce passes it to both of its processes.
const char* const kWorkerFlag = "--create-products";

// Header 00001: two costed lines (-2 at 10.00, -0.5 at 4.00) and one whose product is not
// in the catalogue; 00002: no lines; 00003: no description.
QStringList formulas() {
    // The costs behind most expected values: header 00001 sums to 2 * 10.00 + 0.5 * 4.00 = 22.00,
    // and the line of 999999 adds nothing because no catalogue row gives it a cost. The largest
    // code is 000020, so the first product created gets 000021.
    return {productSql("000010", "Linha", 10.0),
            productSql("000020", "Agulha", 4.0),
            headerSql("00001", "Camisa"),
            headerSql("00002", "Vazio"),
            "INSERT INTO Transformacao2 (Transformacao) VALUES ('00003')",
            lineSql("00001", "000010", -2),
            lineSql("00001", "000020", -0.5),
            lineSql("00001", "999999", -3),
            lineSql("00003", "000010", -1)};
}

// Opens the window on header 00001 unless a test names another one; noHeaderAtAll uses
// CommandWindow directly because it needs no header at all.
struct Window : CommandWindow {
    Window(DbKind kind, const QStringList& sql, const QString& header = "00001")
        : CommandWindow(kind, sql, header) {}
};

// Worker: `times` products for header `code`; the first one, with a marker path, waits
// inside its transaction after storing its product.
int createProducts(const QString& code, int times, const QString& marker) {
    TFFormula02 window;
    window.FormCreate();
    if (!marker.isEmpty())
        window.TProdutos.afterPost = [&](TDataSet&) {
            window.TProdutos.afterPost = nullptr;
            signalAndWait(marker, 1500);
        };
    // The result becomes the exit code of the worker process through main, and the parent test
    // requires it to be 0.
    return runCommand(window, code, times, &TFFormula02::SBKVRClick);
}

} // namespace

class TestProductCreation : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    // Rows added here are global data: Qt Test runs the test functions once for each row, so a
    // test with its own _data function runs once per pair of kind and own row.
    void initTestCase_data() { testsupport::addKindRows(); }
    // Point for thousands and comma for decimals, set again before each run, because label texts
    // such as "   22,00" are compared literally.
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    void createsTheMadeProduct() {
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        // A marker text that no total could produce, so that a redraw of the cost label during the
        // command would show.
        w.LCusto->setCaption("antes");
        f.create();
        QVERIFY(f.dialogs.shown().empty());
        // 2 * 10.00 + 0.5 * 4.00; the line whose product is missing from the catalogue counts as
        // zero and does not stop the command.
        QCOMPARE(CustoTotal, 22.0);
        QCOMPARE(w.LCusto->caption(), QStringLiteral("antes")); // not redrawn
        // The new product takes the next code after 000020 with the same six digits, the header's
        // description and the formula's cost, and it starts active.
        QCOMPARE(f.column("SELECT Descricao FROM Cad_Produtos WHERE Produto = '000021' AND Custo = 22 "
                          "AND Inativo = 'F'"),
                 QStringList{"Camisa"});
        // The header must now point to the product just created, otherwise the formula would have
        // no made product.
        QCOMPARE(f.column("SELECT Produto FROM Transformacao2 WHERE Transformacao = '00001'"),
                 QStringList{"000021"});
        // The made product is stored as a line of the same formula, told apart from the output
        // lines by ENSA = '1', with a positive quantity of 1 and the full 100 percent.
        QCOMPARE(
            f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00001' AND Produto = '000021' "
                    "AND Quantidade = 1 AND Unidade = 0 AND Percentual = 100 AND ENSA = '1'"),
            1);
        // The four lines of formulas(), counting the one of header 00003, plus the new input line.
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 5);
        // The output lines end on the last one; the new product is the catalogue's current row.
        QCOMPARE(w.TFormulacao1.recNo(), 2);
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000021"));
        QCOMPARE(w.TTransformacaoProduto->asString(), QStringLiteral("000021"));
        QCOMPARE(w.TFormulacao2.recordCount(), 1);
        QCOMPARE(w.TFormulacao2Descricao->asString(), QStringLiteral("Camisa"));
        // The counter keeps the width of the codes, six digits, and ends on the number just given
        // out, 21, not on the 20 it found in the catalogue.
        QCOMPARE(w.ContarRegistro.CasasDecimais(), 6);
        QCOMPARE(w.ContarRegistro.Anterior(), 21);
        QVERIFY(allBrowsing(w));

        // A second click makes a second product, now the header's made product.
        f.create();
        QCOMPARE(f.column("SELECT Produto FROM Transformacao2 WHERE Transformacao = '00001'"),
                 QStringList{"000022"});
        // The input line of the first product is kept: a second click adds a line and does not
        // replace the earlier one, although the header names only the newest product.
        QCOMPARE(f.column("SELECT Produto FROM FormulacaoConfig2 WHERE ENSA = '1' ORDER BY Produto"),
                 (QStringList{"000021", "000022"}));
        QVERIFY(f.dialogs.shown().empty());
    }

    // The codes in each row join 000010 and 000020 in the catalogue. The next code is one above
    // the largest number and keeps the width of that code, growing only when the number needs more
    // digits: 0001234 gives 0001235, 0999 gives 1000 and 99 gives 100.
    void newCodes_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("inactive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zeros kept") << QStringList{"0000005", "0001234"} << ""
                                    << "0001235";
        QTest::newRow("one digit more") << QStringList{"0999"} << ""
                                        << "1000";
        QTest::newRow("longer than the largest") << QStringList{"99"} << ""
                                                 << "100";
        // A deactivated product still owns its code, so the search for the largest one must not
        // filter on active products.
        QTest::newRow("inactive product counts") << QStringList{} << "000500"
                                                 << "000501";
        // As text "999" sorts after "1000", so adding one to the last code in text order would
        // give 1000 a second time. The comparison has to be numeric.
        QTest::newRow("text order: 1000 is taken") << QStringList{"999", "1000"} << ""
                                                   << "1001";
    }
    void newCodes() {
        QFETCH(QStringList, codes);
        QFETCH(QString, inactive);
        QFETCH(QString, expected);
        QStringList sql = formulas();
        for (const QString& code : codes)
            sql << productSql(code, "Outro " + code, 1.0);
        // An empty cell means that the row has no inactive product; without this test a product
        // with an empty code would be inserted.
        if (!inactive.isEmpty())
            sql << productSql(inactive, "Inativo", 1.0, "T", "T");
        Window f(kind(), sql);
        f.create();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        QCOMPARE(f.column("SELECT Produto FROM Transformacao2 WHERE Transformacao = '00001'"),
                 QStringList{expected});
        // Comparing the whole column also proves that the code is unique: a second product with
        // the same code would add an entry to the list.
        QCOMPARE(f.column("SELECT Descricao FROM Cad_Produtos WHERE Produto = '" + expected + "'"),
                 QStringList{"Camisa"});
    }

    // Each refusal or failure shows its one message and leaves every table and the
    // window's rows as they were.
    void refusals_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("extraSql");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output line") << "00002" << QStringList{} << "Este produto não possui fórmula";
        // One code that is not a number is enough to refuse the command, since the largest code is
        // found by reading codes as integers. The user sees the conversion error itself.
        QTest::newRow("code with letters") << "00001" << QStringList{productSql("ABC", "Letras", 1.0)}
                                           << "'ABC' is not a valid integer value.";
        // 2147483647 is the largest signed 32-bit integer, so adding one would overflow; the
        // command has to refuse instead of wrapping to a negative code.
        QTest::newRow("no code after 2147483647")
            << "00001" << QStringList{productSql("2147483647", "Último", 1.0)}
            << "Não há código livre: o código do produto não pode passar de 2147483647.";
        // Header 00003 does have a line, so it passes the check for a formula and is refused
        // later, for its missing description.
        QTest::newRow("header without description") << "00003" << QStringList{} << "Produto não cadastrado.";
    }
    void refusals() {
        QFETCH(QString, header);
        QFETCH(QStringList, extraSql);
        QFETCH(QString, message);
        Window f(kind(), formulas() + extraSql, header);
        TFFormula02& w = f.w();
        // Two states are kept for comparison: the stored tables here, and below what the window's
        // datasets show, which could differ from the tables after a rollback.
        const QStringList before = snapshot(f);
        const QString madeProduct = w.TTransformacaoProduto->asString();
        const int inputLines = w.TFormulacao2.recordCount();
        const int products = w.TProdutos.recordCount();
        CustoTotal = -1; // a refusal before the walk keeps it
        f.create();
        QCOMPARE(f.dialogs.texts(), QStringList{message});
        QCOMPARE(snapshot(f), before);
        QVERIFY(allBrowsing(w));
        QCOMPARE(w.TTransformacaoTransformacao->asString(), header);
        QCOMPARE(w.TTransformacaoProduto->asString(), madeProduct);
        QCOMPARE(w.TFormulacao2.recordCount(), inputLines);
        QCOMPARE(w.TProdutos.recordCount(), products);
        // Only the refusal for a formula without lines comes before the cost is summed, so only
        // there is the -1 set above expected to survive.
        if (header == "00002")
            QCOMPARE(CustoTotal, -1.0);
    }

    // A header without a description gives a product that its own line refuses: the command
    // is refused before it writes anything, and the line being typed stays to be stored.
    void noDescriptionKeepsTheLineBeingTyped_data() {
        // The cells are SQL literals that go into the UPDATE as they are, which is why the empty
        // text carries its own quotes. Null and empty text must be refused alike.
        QTest::addColumn<QString>("projeto");
        QTest::newRow("no value") << "NULL";
        QTest::newRow("empty text") << "''";
    }
    void noDescriptionKeepsTheLineBeingTyped() {
        QFETCH(QString, projeto);
        Window f(kind(),
                 formulas() << "UPDATE Transformacao2 SET Projeto = " + projeto +
                                   " WHERE Transformacao = '00003'",
                 "00003");
        TFFormula02& w = f.w();
        const QStringList before = snapshot(f);
        // A new line is typed but not posted, so it exists only in the dataset's insert buffer
        // when the command runs.
        w.TFormulacao1.append();
        w.TFormulacao1Produto->setAsString("000020");
        w.TFormulacao1Quantidade->setAsFloat(2);
        f.create();
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto não cadastrado."});
        QCOMPARE(snapshot(f), before);
        // Still in Insert with its values: the check of the description comes before pending lines
        // are posted. Posting first would have stored this line and changed the snapshot.
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Insert);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000020"));
        w.TTransformacao.edit();
        w.TTransformacaoProjeto->setAsString("Calça");
        f.dialogs.clear();
        f.create();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        // The stored line of 1 at 10.00 plus the typed 2 at 4.00 make 18, which shows that the
        // typed line was posted before the cost was summed.
        QCOMPARE(f.column("SELECT Descricao FROM Cad_Produtos WHERE Produto = '000021' AND Custo = 18"),
                 QStringList{"Calça"});
        // The original line, the line that was being typed and the input line of the new product.
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00003'"), 3);
    }

    void failureInTheLastStepChangesNothing() {
        Window f(kind(), formulas());
        // Makes the database refuse lines with the mark "1", which here only the made product's
        // input line carries. The output lines are not touched, so the command gets as far as
        // storing that line.
        refuseRows(f, "FormulacaoConfig2", "1");
        TFFormula02& w = f.w();
        const QStringList before = snapshot(f);
        f.create();
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        QCOMPARE(f.dialogs.shown()[0].type, TMsgDlgType::Error);
        QVERIFY2(f.dialogs.texts()[0].contains("linha recusada"), qPrintable(f.dialogs.texts()[0]));
        // By now the command had a product and a header change to undo, so equal snapshots prove
        // that all the steps share one transaction.
        QCOMPARE(snapshot(f), before);
        QVERIFY(allBrowsing(w));
        // The datasets must follow the rollback as well: neither the header, the input lines nor
        // the catalogue may go on showing a product that was not stored.
        QVERIFY(w.TTransformacaoProduto->isNull());
        QVERIFY(w.TFormulacao2.isEmpty());
        QVERIFY(!w.TProdutos.locate("Produto", {"000021"}));
        QCOMPARE(w.TFormulacao1.recordCount(), 3);
        // After a failure the window is read again and its totals are drawn, unlike after a
        // success, where the label is left alone. The text is padded to eight characters.
        QCOMPARE(w.LCusto->caption(), QStringLiteral("   22,00"));
        // Once the database takes the line, the same click stores all of it.
        f.db.exec("DROP TRIGGER TG_FALHA");
        f.dialogs.clear();
        f.create();
        QVERIFY(f.dialogs.shown().empty());
        // The code is again 000021, so the failed attempt used up no number.
        QCOMPARE(f.column("SELECT Produto FROM Transformacao2 WHERE Transformacao = '00001'"),
                 QStringList{"000021"});
    }

    // The formula deleted by another workstation after this window read it: nothing is
    // created, and the window shows the headers as stored.
    void headerDeletedByAnotherWorkstation() {
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        // The SQL goes straight to the database, past the window's datasets, so the window still
        // holds the header and lines it read earlier.
        f.db.exec("DELETE FROM FormulacaoConfig2 WHERE Chave = '00001'");
        f.db.exec("DELETE FROM Transformacao2 WHERE Transformacao = '00001'");
        const QStringList before = snapshot(f);
        f.create();
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        QVERIFY2(f.dialogs.texts()[0].contains("deleted by another user"), qPrintable(f.dialogs.texts()[0]));
        QCOMPARE(snapshot(f), before);
        QVERIFY(allBrowsing(w));
        // The header that was current no longer exists, so after the reload the window stands on
        // the next one left.
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00002"));
    }

    // Another workstation changed the formula's lines after this window read them: nothing
    // is created, the window shows the lines and totals as stored, and the next click
    // creates the product with their cost.
    void linesChangedByAnotherWorkstation_data() {
        QTest::addColumn<QString>("otherSql");
        QTest::addColumn<double>("cost");
        // Starting from 22.00, one more unit at 10.00 gives 32.
        QTest::newRow("line added") << lineSql("00001", "000010", -1) << 32.0;
        // Without the 0.5 at 4.00 only 2 * 10.00 is left, which is 20.
        QTest::newRow("line removed")
            << QString("DELETE FROM FormulacaoConfig2 WHERE Chave = '00001' AND Produto = '000020'") << 20.0;
        // The number of lines stays the same here, so comparing counts would miss this change; the
        // values have to be compared. The cost becomes 3 * 10.00 + 2.00 = 32.
        QTest::newRow("quantity changed")
            << QString("UPDATE FormulacaoConfig2 SET Quantidade = -3 WHERE Chave = '00001' AND "
                       "Produto = '000010'")
            << 32.0;
    }
    void linesChangedByAnotherWorkstation() {
        QFETCH(QString, otherSql);
        QFETCH(double, cost);
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        f.db.exec(otherSql);
        const QStringList before = snapshot(f);
        f.create();
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        QVERIFY2(f.dialogs.texts()[0].contains("changed by another user"), qPrintable(f.dialogs.texts()[0]));
        QCOMPARE(snapshot(f), before);
        QVERIFY(allBrowsing(w));
        // The refusal also refreshes the window, so the user sees the new cost before deciding to
        // click again.
        QCOMPARE(w.LCusto->caption(), formatNumber("%8.2n", cost));
        f.dialogs.clear();
        f.create();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        // QString::number writes a decimal point whatever the format settings are, so its text can
        // go into SQL; formatNumber would pad it and use a comma.
        QCOMPARE(f.count("SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = '000021' AND Custo = " +
                         QString::number(cost)),
                 1);
    }

    void noHeaderAtAll() {
        CommandWindow f(kind(), {productSql("000010", "Linha", 10.0)}, QString());
        f.create();
        QCOMPARE(f.dialogs.texts(), QStringList{"Este produto não possui fórmula"});
        // Only the product inserted by the test is there, so nothing was created.
        QCOMPARE(f.count("SELECT COUNT(*) FROM Cad_Produtos"), 1);
    }

    // A description being typed is the new product's and is stored with the made product;
    // a pending line is stored first.
    void pendingChanges() {
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        // The text is typed through the edit control, not set on the field, so the test covers the
        // path from the control to the dataset. The End key puts " azul" after "Camisa".
        w.DBEdit1->setFocus();
        QTest::keyClick(w.DBEdit1, Qt::Key_End);
        QTest::keyClicks(w.DBEdit1, " azul");
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Edit);
        w.TFormulacao1.first();
        w.TFormulacao1.edit();
        w.TFormulacao1Quantidade->setAsFloat(4); // stored as -4
        f.create();
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(
            f.column(
                "SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00001' AND Produto = '000021'"),
            QStringList{"Camisa azul"});
        // 4 * 10.00 + 0.5 * 4.00 = 42, so the cost was summed after the pending quantity had been
        // posted.
        QCOMPARE(f.column("SELECT Descricao FROM Cad_Produtos WHERE Produto = '000021' AND Custo = 42"),
                 QStringList{"Camisa azul"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Quantidade = -4"), 1);
        QVERIFY(allBrowsing(w));
    }

    // The refusal stops the command before anything is written: the refused line and a
    // description being typed stay as the user gave them, to be mended and stored.
    void refusedPendingLineStopsBeforeAnything() {
        Window f(kind(), formulas());
        TFFormula02& w = f.w();
        const QStringList before = snapshot(f);
        w.DBEdit1->setFocus();
        QTest::keyClick(w.DBEdit1, Qt::Key_End);
        QTest::keyClicks(w.DBEdit1, " azul");
        w.TFormulacao1.first();
        w.TFormulacao1.edit();
        // No product has this code, so posting the line fails. That happens before the header's
        // edit is posted, which is why both stay open below.
        w.TFormulacao1Produto->setAsString("888888");
        f.create();
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto não cadastrado."});
        QCOMPARE(snapshot(f), before);
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Edit);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("888888"));
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Edit);
        QCOMPARE(w.DBEdit1->text(), QStringLiteral("Camisa azul"));
        // Mended, the line and the description are stored by the next click.
        w.TFormulacao1Produto->setAsString("000020");
        f.dialogs.clear();
        f.create();
        QVERIFY2(f.dialogs.shown().empty(), qPrintable(f.dialogs.texts().join('\n')));
        QCOMPARE(f.column("SELECT Descricao FROM Cad_Produtos WHERE Produto = '000021'"),
                 QStringList{"Camisa azul"});
        // The original line of 000020 and the mended one, which was 000010 before the edit.
        QCOMPARE(
            f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00001' AND Produto = '000020'"),
            2);
        QVERIFY(allBrowsing(w));
    }

    // Two workstations at once, the first one waiting inside its transaction while the
    // second reads the same largest code: no code twice, every product with its line.
    void twoProcessesCreateAtOnce() {
        if (kind() == DbKind::Odbc)
            QSKIP("The ODBC kind stands in for SQL Server on the SQLite ODBC driver, whose deferred "
                  "transactions report a busy database instead of waiting for each other.");
        // The fixture has no window in this process; the workers open their own on the same
        // database. Header 00002 gets a line because a formula without lines would be refused.
        WorkbenchFixture f(kind(), formulas() << lineSql("00002", "000020", -1));
        const QString marker = f.db.dir() + "/primeiro";
        const int times = 3;
        QProcess* first = startWorker(this, f, {kWorkerFlag, "00001", QString::number(times), marker});
        // The marker appears once the first worker has stored a product inside its open
        // transaction. Starting the second worker any sooner would not ensure that the two
        // overlap.
        QVERIFY(waitForFile(marker, 60000));
        // Without a marker path this worker never pauses.
        QProcess* second = startWorker(this, f, {kWorkerFlag, "00002", QString::number(times)});
        for (QProcess* p : {first, second}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()), QString()); // no message
        }
        // The two products of formulas() plus three from each worker, eight in all.
        QCOMPARE(f.count("SELECT COUNT(*) FROM Cad_Produtos"), 2 + 2 * times);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE ENSA = '1'"), 2 * times);
        // Fewer distinct codes than lines would mean that both workers had given out the same
        // code.
        QCOMPARE(f.count("SELECT COUNT(DISTINCT Produto) FROM FormulacaoConfig2 WHERE ENSA = '1'"),
                 2 * times);
        QCOMPARE(
            f.count("SELECT COUNT(*) FROM FormulacaoConfig2 l JOIN Cad_Produtos p ON p.Produto = l.Produto "
                    "WHERE l.ENSA = '1'"),
            2 * times);
        // Six codes after 000020 end exactly at 000026, so none was skipped either. The text
        // maximum is right here because the codes all have six digits.
        QCOMPARE(f.column("SELECT MAX(Produto) FROM Cad_Produtos"), QStringList{"000026"});
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The worker arguments are handled before Qt Test sees the command line, since it would reject
    // a flag it does not know. A worker needs the flag, a header code and a count; the marker path
    // is optional.
    if (argc >= 4 && qstrcmp(argv[1], kWorkerFlag) == 0) {
        try {
            return createProducts(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]).toInt(),
                                  argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
        } catch (const plat::Exception& e) {
            // The text goes to the error output and the exit code is 1, so the parent test fails
            // on the code and not on its check of the standard output.
            qCritical("%s", qPrintable(e.message()));
            return 1;
        }
    }
    TestProductCreation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_productcreation.moc"
