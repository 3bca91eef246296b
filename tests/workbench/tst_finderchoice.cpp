// F2 on the product column of the real main window: the real finder window opens
// modally, and the product chosen there lands in the current line.

#include "WorkbenchFixture.h"

#include "platform/forms/Application.h"
#include "platform/forms/DBGrid.h"

#include <QApplication>

using namespace plat;
using testsupport::DbKind;

namespace {

QStringList catalogue() {
    return {productSql("000010", "Linha", 10.0),
            productSql("000020", "Agulha bloqueada", 4.0, "F"),
            productSql("000030", "Botao", 1.0),
            productSql("000040", "Botao grande", 2.0),
            headerSql("00001"),
            headerSql("00002"),
            lineSql("00001", "000010", -2)};
}

// The program started as its entry starts it: the main window made by the application
// object, which also owns the finder windows.
struct Program {
    explicit Program(DbKind kind) : db(kind), cwd(db.dir()) {
        for (const QString& sql : catalogue())
            db.exec(sql);
        UltimoProduto.clear();
        FFormula02 = app.createForm<TFFormula02>();
        w().show();
        w().activateWindow();
        if (!QTest::qWaitForWindowActive(&w()))
            qWarning("main window not active");
        w().DBGForSai->setFocus();
    }
    TFFormula02& w() { return *FFormula02; }
    int count(const QString& sql) { return countOf(db.raw(), sql); }
    QStringList column(const QString& sql) { return columnOf(db.raw(), sql); }

    // F2 in the grid; `inFinder` acts in the finder window while it is shown.
    void pressF2(std::function<void(TFProdutosQuindelmar&)> inFinder) {
        onFinderShown(std::move(inFinder));
        QTest::keyClick(w().DBGForSai, Qt::Key_F2);
    }

    testsupport::TestDatabase db;
    DialogScript dialogs;
    CurrentDir cwd;
    Application app{g_argc, g_argv};
};

void searchDescription(TFProdutosQuindelmar& finder, const QString& text) {
    QTest::keyClicks(finder.ELocalizar, text);
    QTest::keyClick(finder.ELocalizar, Qt::Key_Return);
}

} // namespace

class TestFinderChoice : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }

    // Enter in the finder's grid: the line goes into edit mode with the product, not stored.
    void chosenWithEnter() {
        Program p(kind());
        TFFormula02& w = p.w();
        bool shown = false;
        p.pressF2([&](TFProdutosQuindelmar& finder) {
            shown = true;
            QCOMPARE(QApplication::focusWidget(), finder.ELocalizar);
            QVERIFY(finder.isModal());
            searchDescription(finder, "Botao");
            QCOMPARE(QApplication::focusWidget(), finder.DBGProdutos);
            QTest::keyClick(finder.DBGProdutos, Qt::Key_Down);
            QTest::keyClick(finder.DBGProdutos, Qt::Key_Return);
        });
        QVERIFY(shown);
        QVERIFY(!FProdutosQuindelmar->isVisible());
        QCOMPARE(ProdutoSelecionado, QStringLiteral("000040"));
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Edit);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000040"));
        QCOMPARE(w.TFormulacao1Descricao->asString(), QStringLiteral("Botao grande"));
        QCOMPARE(p.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Produto = '000010'"), 1);
        QVERIFY(p.dialogs.shown().empty());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DBGForSai));
        // Stored by the next move, through the line checks.
        w.TFormulacao1.post();
        QCOMPARE(p.column("SELECT Produto FROM FormulacaoConfig2 WHERE Chave = '00001'"),
                 QStringList{"000040"});
    }

    // A code typed into the product cell and not yet written gives way to the chosen
    // product: the cell shows it and the line stores it.
    void choiceReplacesATypedCode() {
        Program p(kind());
        TFFormula02& w = p.w();
        TDBGrid* grid = w.DBGForSai;
        for (QChar c : QStringLiteral("000030"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QVERIFY(grid->editorMode());
        p.pressF2([&](TFProdutosQuindelmar& finder) {
            QTest::keyClicks(finder.EReferencia, "000040");
            QTest::keyClick(finder.EReferencia, Qt::Key_Return);
            QTest::keyClick(finder.DBGProdutos, Qt::Key_Return);
        });
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000040"));
        QCOMPARE(grid->inplaceEditor()->text(), QStringLiteral("000040"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid->inplaceEditor()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // leaves the cell
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000040"));
        w.TFormulacao1.post();
        QCOMPARE(p.column("SELECT Produto FROM FormulacaoConfig2 WHERE Chave = '00001'"),
                 QStringList{"000040"});
        QVERIFY(p.dialogs.shown().empty());
    }

    void chosenWithADoubleClick() {
        Program p(kind());
        p.pressF2([&](TFProdutosQuindelmar& finder) {
            TDBGrid* grid = finder.DBGProdutos;
            const QPoint third(grid->columnViewportPosition(2) + 5, grid->rowViewportPosition(2) + 5);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, third);
        });
        // Description order: Agulha bloqueada, Botao, Botao grande, Linha.
        QCOMPARE(p.w().TFormulacao1Produto->asString(), QStringLiteral("000040"));
        QCOMPARE(p.w().TFormulacao1.state(), TDataSetState::Edit);
    }

    // An empty list gets a new line holding the product.
    void emptyListGetsANewLine() {
        Program p(kind());
        TFFormula02& w = p.w();
        w.TTransformacao.last();
        QCOMPARE(w.TFormulacao1.recordCount(), 0);
        p.pressF2([&](TFProdutosQuindelmar& finder) {
            QTest::keyClicks(finder.EReferencia, "000030");
            QTest::keyClick(finder.EReferencia, Qt::Key_Return);
            QTest::keyClick(finder.DBGProdutos, Qt::Key_Return);
        });
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Insert);
        QCOMPARE(w.TFormulacao1.recordCount(), 1);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000030"));
        QCOMPARE(w.TFormulacao1Chave->asString(), QStringLiteral("00002"));
        QCOMPARE(p.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00002'"), 0);
    }

    // The finder lists blocked products; the line refuses one with one message, keeping it
    // in the line being edited.
    void blockedProductRefused() {
        Program p(kind());
        TFFormula02& w = p.w();
        p.pressF2([&](TFProdutosQuindelmar& finder) {
            QCOMPARE(finder.QProdutosProduto->asString(), QStringLiteral("000020"));
            QTest::keyClick(finder.DBGProdutos, Qt::Key_Return);
        });
        QCOMPARE(p.dialogs.texts(), QStringList{"Produto bloqueado para venda."});
        QCOMPARE(w.DBGForSai->selectedIndex(), 0);
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Edit);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000020"));
        QCOMPARE(p.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Produto = '000010'"), 1);
    }

    // Closed without a choice: nothing is written; the next finder opens on the product
    // that was current.
    void closedWithoutChoice() {
        Program p(kind());
        TFFormula02& w = p.w();
        p.pressF2([&](TFProdutosQuindelmar& finder) {
            QVERIFY(finder.QProdutos.locate("Produto", {"000030"}));
            finder.close();
        });
        QVERIFY(ProdutoSelecionado.isEmpty());
        QCOMPARE(UltimoProduto, QStringLiteral("000030"));
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Browse);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000010"));
        QVERIFY(p.dialogs.shown().empty());
        QString current;
        p.pressF2([&](TFProdutosQuindelmar& finder) {
            current = finder.QProdutosProduto->asString();
            finder.close();
        });
        QCOMPARE(current, QStringLiteral("000030"));
    }

    void otherColumnsDoNothing() {
        Program p(kind());
        TFFormula02& w = p.w();
        const TFProdutosQuindelmar* before = FProdutosQuindelmar;
        w.DBGForSai->setSelectedIndex(2);
        QTest::keyClick(w.DBGForSai, Qt::Key_F2);
        QCOMPARE(FProdutosQuindelmar, before);
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Browse);
    }

    // A new window at every use; the hidden ones keep only their price table open.
    void everyUseHasItsWindow() {
        Program p(kind());
        QList<TFProdutosQuindelmar*> windows;
        for (int use = 0; use < 5; ++use)
            p.pressF2([&](TFProdutosQuindelmar& finder) {
                windows << &finder;
                finder.close();
            });
        QCOMPARE(windows.size(), 5);
        QCOMPARE(QSet<TFProdutosQuindelmar*>(windows.begin(), windows.end()).size(), 5);
        for (TFProdutosQuindelmar* finder : windows) {
            QVERIFY(!finder->isVisible());
            QVERIFY(!finder->QProdutos.active() && !finder->QEstoque.active() && !finder->QReservas.active());
            QVERIFY(finder->TTabelaPrecos.active());
        }
        QCOMPARE(FProdutosQuindelmar, windows.last());
    }
};

QTEST_MAIN(TestFinderChoice)
#include "tst_finderchoice.moc"
