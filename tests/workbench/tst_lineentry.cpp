// Line entry with the keyboard in the real window: the Enter walk, the checks and their
// messages, one kind of database (the keys do not depend on it).
#include "WorkbenchFixture.h"

#include "platform/forms/DBGrid.h"
#include "platform/text/NumberFormat.h"
#include "tests/support/WindowKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

using namespace plat;
using testsupport::DbKind;

namespace {

// Drives the output grid of the shown window with real key and mouse events and checks the
// selected column, the dataset's state, the dialogs, the totals and the stored rows. Enter walks
// from product (0) through description (1) and unit (2) to quantity (3), where it stores a changed
// line and starts a new one after the last. Window puts the visible form on top of
// WorkbenchFixture, and the helpers send each key to whichever widget has the focus. The seed
// lines belong to header 00001, the one current when the window opens.
QStringList catalogue() {
    return {productSql("000010", "Linha", 10.0), productSql("000020", "Agulha bloqueada", 4.0, "F"),
            productSql("000030", "Botão", 1.0), headerSql("00001"), headerSql("00002")};
}

// An open cell editor has the focus instead of the grid, so keys must go to the focused widget.
// The grid is the fallback when the application has no focused widget.
QWidget* focused(TDBGrid* grid) {
    QWidget* w = QApplication::focusWidget();
    return w ? w : grid;
}

// The target is looked up again for every character, because the first one may open the editor
// that must receive the rest. Only Latin-1 characters can be sent this way.
void type(TDBGrid* grid, const QString& text) {
    for (QChar c : text)
        QTest::keyClick(focused(grid), c.toLatin1());
}

void enter(TDBGrid* grid) {
    QTest::keyClick(focused(grid), Qt::Key_Return);
}

// The order in the constructor matters: the window must be shown and exposed before the grid can
// take the focus and cells have a place on screen to click.
struct Window : WorkbenchFixture {
    explicit Window(const QStringList& sql) : WorkbenchFixture(DbKind::SQLite, sql) {
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        w().DBGForSai->setFocus();
    }
    TDBGrid* grid() { return w().DBGForSai; }
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // grid's frame.
    void click(int row, int column) {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(row, column)).center());
    }
    // The stored output lines in their order: "Produto|Unidade|Quantidade".
    QStringList lines() {
        // In SQL, joining text with NULL gives NULL, so COALESCE keeps a line without a unit
        // readable: product 000012 with quantity -3 and no unit becomes "000012||-3.0".
        return column("SELECT Produto || '|' || COALESCE(CAST(Unidade AS TEXT), '') || '|' || "
                      "COALESCE(CAST(Quantidade AS TEXT), '') FROM FormulacaoConfig2 ORDER BY Chave2");
    }
};

} // namespace

class TestLineEntry : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so the expected captions do not depend on the
    // machine's locale: "." groups thousands and "," marks decimals.
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    // Keys typed one after the other, each delivered as the window system delivers it:
    // none is lost or taken twice, and the stored lines hold what was typed. A click on a
    // cell (row, column), keys, the line's state, then a click on another row of that
    // column (-1: none) and more keys.
    void typedSequencesStoreWhatWasTyped_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<TDataSetState>("state");
        QTest::addColumn<int>("secondRow");
        QTest::addColumn<QString>("secondKeys");
        QTest::addColumn<QStringList>("stored");
        // The two seed lines as stored, for the rows where they must come out unchanged.
        const QStringList two{"000010|1|-1.0", "000030|2|-2.0"};
        // The first Enter stores -22 and appends a line. Clicking row 1 leaves that untouched
        // line, which must vanish without being stored or raising a message.
        QTest::newRow("quantity, then the line below")
            << 0 << 3 << "22{Enter}" << TDataSetState::Insert << 1 << "11{Enter}"
            << QStringList{"000010|1|-22.0", "000030|2|-11.0"};
        // Tab writes the cell but does not store the line, hence Edit instead of Insert. Moving to
        // another row stores it: the click does so for 22, the Up key for 11.
        QTest::newRow("quantity, then the line below, leaving with Tab")
            << 0 << 3 << "22{Tab}" << TDataSetState::Edit << 1 << "11{Tab}{Up}"
            << QStringList{"000010|1|-22.0", "000030|2|-11.0"};
        // Going back to a line already stored must edit it, not add another: -22 is replaced by
        // -11.
        QTest::newRow("quantity, then the same line again")
            << 0 << 3 << "22{Enter}" << TDataSetState::Insert << 0 << "11{Enter}"
            << QStringList{"000010|1|-11.0", "000030|2|-2.0"};
        // The leading Enter appends the first new line. After each code, three Enters lead from
        // column 0 to 3, skipping description and unit, so both lines are stored without a unit.
        // The last Enter leaves a third, empty line in Insert, which never reaches the table.
        QTest::newRow("two new lines")
            << 1 << 3 << "{Enter}000012{Enter}{Enter}{Enter}3{Enter}000013{Enter}{Enter}{Enter}4{Enter}"
            << TDataSetState::Insert << -1 << "" << (two + QStringList{"000012||-3.0", "000013||-4.0"});
        QTest::newRow("Esc drops the text, Esc cancels the line")
            << 0 << 2 << "99{Esc}{Esc}" << TDataSetState::Browse << 1 << "" << two;
        // Enter writes 9 into the unit and moves on to the quantity. The first Esc drops the text
        // 5, the second cancels the whole line, including the 9 already written.
        QTest::newRow("Esc after a written cell cancels the line")
            << 0 << 2 << "9{Enter}5{Esc}{Esc}" << TDataSetState::Browse << 1 << "" << two;
        // Enter stores -55 and appends a line at column 0. Up drops that line and returns to the
        // second one, three Rights reach the quantity, and 34 overwrites the 55.
        QTest::newRow("Up from an appended line, then Right three times")
            << 1 << 3 << "55{Enter}{Up}{Right}{Right}{Right}34{Enter}" << TDataSetState::Insert << -1 << ""
            << QStringList{"000010|1|-1.0", "000030|2|-34.0"};
    }
    void typedSequencesStoreWhatWasTyped() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, keys);
        QFETCH(TDataSetState, state);
        QFETCH(int, secondRow);
        QFETCH(QString, secondKeys);
        QFETCH(QStringList, stored);
        // The units are set by separate updates, since the line statements carry only header,
        // product and quantity.
        Window f(catalogue() << productSql("000012", "Fio", 2.0) << productSql("000013", "Tecido", 3.0)
                             << lineSql("00001", "000010", -1) << lineSql("00001", "000030", -2)
                             << "UPDATE FormulacaoConfig2 SET Unidade = 1 WHERE Produto = '000010'"
                             << "UPDATE FormulacaoConfig2 SET Unidade = 2 WHERE Produto = '000030'");
        // Qt reports a focused widget only while one of its windows is active, so keys sent
        // earlier could miss the editor.
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        f.click(row, column);
        testsupport::sendKeys(f.grid(), keys);
        // Checked before the second click, because moving to another row can itself store or drop
        // the line.
        QCOMPARE(f.w().TFormulacao1.state(), state);
        if (secondRow >= 0)
            f.click(secondRow, column);
        testsupport::sendKeys(f.grid(), secondKeys);
        QCOMPARE(f.lines(), stored);
        QVERIFY(f.dialogs.shown().empty());
    }

    // Follows one line from the first key to the table. The stored quantity is -5, yet the
    // captions show positive figures: a total of 5 and a cost of 5 x 10.00 = 50,00.
    void enterWalksTheLineAndAppends() {
        Window f(catalogue());
        TDBGrid* g = f.grid();
        QCOMPARE(g->selectedIndex(), 0);
        type(g, "000010");
        enter(g);
        QCOMPARE(g->selectedIndex(), 1);
        QCOMPARE(f.w().TFormulacao1Produto->asString(), QStringLiteral("000010"));
        enter(g);
        QCOMPARE(g->selectedIndex(), 2);
        type(g, "3");
        enter(g);
        QCOMPARE(g->selectedIndex(), 3);
        type(g, "5");
        enter(g);
        // End of the line: stored (signed), then a new line on the product column.
        QCOMPARE(g->selectedIndex(), 0);
        QCOMPARE(
            f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00001' AND Produto = '000010' "
                    "AND Quantidade = -5 AND Unidade = 3 AND ENSA = '2'"),
            1);
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Insert);
        // The count takes in the line being inserted: one stored, one new.
        QCOMPARE(f.w().TFormulacao1.recordCount(), 2);
        QCOMPARE(f.w().TFormulacao1Chave->asString(), QStringLiteral("00001"));
        QCOMPARE(f.w().ETotal->caption(), QStringLiteral("5,000000"));
        QCOMPARE(f.w().LCusto->caption(), QStringLiteral("   50,00"));
        QVERIFY(f.dialogs.shown().empty());
    }

    // With no line to store or follow, Enter only moves back to the product column and leaves the
    // dataset in Browse.
    void enterOnQuantityOfAnEmptyListAppendsNothing() {
        Window f(catalogue());
        f.grid()->setSelectedIndex(3);
        enter(f.grid());
        QCOMPARE(f.grid()->selectedIndex(), 0);
        QCOMPARE(f.w().TFormulacao1.recordCount(), 0);
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Browse);
    }

    void enterOnQuantityOfAMiddleLineGoesToTheLast() {
        Window f(catalogue() << lineSql("00001", "000010", -1) << lineSql("00001", "000030", -2)
                             << lineSql("00001", "000010", -3));
        QCOMPARE(f.w().TFormulacao1.recNo(), 0);
        f.grid()->setSelectedIndex(3);
        enter(f.grid());
        QCOMPARE(f.w().TFormulacao1.recordCount(), 4);
        // recNo() counts from 0, so 3 is the fourth line: the new one lies after the last stored
        // line, not after the first, where Enter was pressed.
        QCOMPARE(f.w().TFormulacao1.recNo(), 3);
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Insert);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 3);
    }

    // Enter has to store the edited second line before it moves to the end. The total shows that
    // the new value counts: 1 + 7 + 3 = 11.
    void enterStoresAChangedMiddleLineFirst() {
        Window f(catalogue() << lineSql("00001", "000010", -1) << lineSql("00001", "000010", -2)
                             << lineSql("00001", "000010", -3));
        f.w().TFormulacao1.next();
        f.grid()->setSelectedIndex(3);
        type(f.grid(), "7");
        enter(f.grid());
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Quantidade = -7"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 3);
        QCOMPARE(f.w().TFormulacao1.recNo(), 3);
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Insert);
        QCOMPARE(f.w().ETotal->caption(), QStringLiteral("11,000000"));
    }

    // Column 4 shows the catalogue's cost. Enter has no next step there, and a typed digit must
    // not even put the line into Edit.
    void costColumnStaysAndRefusesTyping() {
        Window f(catalogue() << lineSql("00001", "000010", -1));
        f.grid()->setSelectedIndex(4);
        enter(f.grid());
        QCOMPARE(f.grid()->selectedIndex(), 4);
        type(f.grid(), "9");
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Browse);
        QCOMPARE(f.w().TFormulacao1CustoCadastro->asFloat(), 10.0);
    }

    void typedBlockedCodeRepeatsItsCheck() {
        Window f(catalogue());
        TDBGrid* g = f.grid();
        type(g, "000020");
        enter(g);
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto bloqueado para venda."});
        QCOMPARE(g->selectedIndex(), 0);
        // The code is still pending in the cell: leaving the cell writes it again.
        QTest::keyClick(focused(g), Qt::Key_Tab);
        // The list keeps the earlier message, so two equal entries mean one refusal for Enter and
        // one for Tab.
        QCOMPARE(f.dialogs.texts(),
                 (QStringList{"Produto bloqueado para venda.", "Produto bloqueado para venda."}));
        QCOMPARE(g->selectedIndex(), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 0);
    }

    // An unknown code does not hold up the walk, as a blocked one does. It is refused only when
    // the last Enter tries to store the line; the cursor then returns to the product column with
    // the line still being inserted.
    void refusedStoreAtTheEndOfTheLine() {
        Window f(catalogue());
        TDBGrid* g = f.grid();
        type(g, "999999");
        enter(g);
        enter(g);
        enter(g);
        QCOMPARE(g->selectedIndex(), 3);
        type(g, "2");
        enter(g);
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto não cadastrado."});
        QCOMPARE(g->selectedIndex(), 0);
        QCOMPARE(f.w().TFormulacao1.recordCount(), 1);
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Insert);
        QCOMPARE(f.w().TFormulacao1Quantidade->asFloat(), 2.0); // not negated
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 0);
    }

    // The failed conversion must end in a single error dialog, not in a second one from the
    // attempt to store.
    void textThatIsNoNumberIsRefusedOnce() {
        Window f(catalogue());
        TDBGrid* g = f.grid();
        type(g, "000010");
        enter(g);
        enter(g);
        enter(g);
        type(g, "x");
        enter(g);
        QCOMPARE(f.dialogs.texts(), QStringList{"'x' is not a valid floating point value."});
        QCOMPARE(f.dialogs.shown()[0].type, TMsgDlgType::Error);
    }

    // The description list moves the catalogue view; picking writes the product's code.
    void descriptionListMovesTheCatalogueView() {
        // The view runs by description and leaves out inactive products: Agulha, Linha, Zíper. The
        // only line holds the inactive 000030, so opening its list finds no matching row.
        Window f({productSql("000010", "Linha", 10.0), productSql("000020", "Agulha", 4.0),
                  productSql("000030", "Botão inativo", 1.0, "T", "T"), productSql("000040", "Zíper", 2.0),
                  headerSql("00001"), lineSql("00001", "000030", -1)});
        TFFormula02& w = f.w();
        // Puts the view on its last row, so that the later move to the first row is visible.
        w.TProdutos.last();
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000040"));
        f.grid()->setSelectedIndex(1);
        type(f.grid(), "a"); // opens the list on a line whose product the view does not hold
        QComboBox* list = f.grid()->pickList();
        QVERIFY(list && list->view()->isVisible());
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000020")); // the view's first row
        QTest::keyClick(list->view(), Qt::Key_Down);
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000010"));
        // Picking writes the product's code into the line, and the description then follows from
        // that code.
        QTest::keyClick(list->view(), Qt::Key_Return);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000010"));
        QCOMPARE(w.TFormulacao1Descricao->asString(), QStringLiteral("Linha"));
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000010"));
    }

    // Ctrl+Delete: only "Cancelar" keeps the line; the totals follow at once.
    void ctrlDeleteAnswers() {
        Window f(catalogue() << lineSql("00001", "000010", -1) << lineSql("00001", "000030", -2));
        TDBGrid* g = f.grid();
        // Answers are prepared before the key is sent, because the question is asked while the key
        // is being handled.
        f.dialogs.answer(TModalResult::Cancel);
        QTest::keyClick(focused(g), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 2);
        f.dialogs.answer(TModalResult::OK);
        QTest::keyClick(focused(g), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 1);
        QTest::keyClick(focused(g), Qt::Key_Delete, Qt::ControlModifier); // the default: OK
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 0);
        QCOMPARE(f.dialogs.shown()[0].text, QStringLiteral("Delete record?"));
        // The total is recalculated even when the last line goes, instead of keeping its old
        // figure.
        QCOMPARE(f.w().ETotal->caption(), QStringLiteral("0,000000"));
    }

    // Esc drops a changed cell text first; with nothing typed it drops the new line.
    void escapeDropsTheTextThenTheLine() {
        Window f(catalogue() << lineSql("00001", "000010", -1));
        TDBGrid* g = f.grid();
        g->setSelectedIndex(3);
        enter(g); // appends a line after the last one, the editor open on its product cell
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Insert);
        // The editor is open but nothing was typed, so a single Esc is enough to drop the line.
        QTest::keyClick(focused(g), Qt::Key_Escape);
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Browse);
        QCOMPARE(f.w().TFormulacao1.recordCount(), 1);
        f.w().TFormulacao1.last();
        // Down on the last line appends a new one, just as Enter on its quantity does.
        QTest::keyClick(focused(g), Qt::Key_Down);
        type(g, "0000");
        QTest::keyClick(focused(g), Qt::Key_Escape);
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Insert);
        // The first Esc closed the editor but kept the new line; the next one removes it.
        QVERIFY(!g->editorMode());
        QTest::keyClick(focused(g), Qt::Key_Escape);
        QCOMPARE(f.w().TFormulacao1.recordCount(), 1);
    }

    // Closing the window must not store a half-typed line: the dataset ends up closed and the
    // table still holds only the seed line.
    void closingDiscardsTheLineBeingTyped() {
        Window f(catalogue() << lineSql("00001", "000030", -2));
        TDBGrid* g = f.grid();
        f.w().TFormulacao1.last();
        QTest::keyClick(focused(g), Qt::Key_Down);
        type(g, "000010");
        QCOMPARE(f.w().TFormulacao1.state(), TDataSetState::Insert);
        f.w().close();
        QVERIFY(!f.w().TFormulacao1.active());
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 1);
    }
};

QTEST_MAIN(TestLineEntry)
#include "tst_lineentry.moc"
