// The data-aware grid on real widgets (offscreen) over a real SQLite database.
#include "platform/data/Table.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WindowKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QtTest>

using namespace plat;
using testsupport::DbKind;
using testsupport::TestDatabase;

namespace {

// Keys go where the focus is, as typed by the user.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
}

void type(const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The key presses that reach a widget (the first receiver, or a parent they travel on to):
// their codes and event addresses.
class KeyLog : public QObject {
public:
    explicit KeyLog(QObject* watched) { watched->installEventFilter(this); }
    QList<int> keys;
    QSet<const QEvent*> events;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            keys << static_cast<QKeyEvent*>(e)->key();
            events << e;
        }
        return false;
    }
};

int rowsInTable(TestDatabase& db) {
    QSqlQuery q(db.raw());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig2")) && q.next() ? q.value(0).toInt()
                                                                                        : -1;
}

// A catalogue whose description order differs from its code order, three lines, and a
// window with the grid (columns Produto, Descricao, Unidade, Quantidade, Chave2) and an
// edit box outside it.
struct Fixture {
    TestDatabase db{DbKind::SQLite};
    TTable produtos{QStringLiteral("TProdutos")};
    TTable lines{QStringLiteral("TFormulacao1")};
    TDataSource source{&lines};
    QWidget window;
    TDBGrid* grid;
    QLineEdit* outside;

    Fixture() {
        db.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao) VALUES ('P1', 'Linha')"));
        db.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao) VALUES ('P2', 'Agulha')"));
        db.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao) VALUES ('P3', 'Botao')"));
        for (int i = 1; i <= 3; ++i)
            db.exec(
                QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA, Unidade) "
                               "VALUES ('00001', 'P%1', %1.5, '2', %1)")
                    .arg(i));
        produtos.setTableName(QStringLiteral("Cad_Produtos"));
        produtos.setIndexFieldNames(QStringLiteral("Descricao"));
        produtos.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        produtos.addField(QStringLiteral("Descricao"), TFieldType::String, 50);
        lines.setTableName(QStringLiteral("FormulacaoConfig2"));
        lines.setIndexFieldNames(QStringLiteral("Chave2"));
        lines.addField(QStringLiteral("Chave2"), TFieldType::AutoInc);
        lines.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        lines.addField(QStringLiteral("Quantidade"), TFieldType::Float);
        lines.addField(QStringLiteral("Unidade"), TFieldType::Integer);
        lines.addLookupField(QStringLiteral("Descricao"), TFieldType::String, 50, QStringLiteral("Produto"),
                             produtos, QStringLiteral("Produto"), QStringLiteral("Descricao"));

        window.resize(700, 300);
        auto* layout = new QVBoxLayout(&window);
        grid = new TDBGrid(&window);
        outside = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(outside);
        grid->setDataSource(&source);
        for (const char* name : {"Produto", "Descricao", "Unidade", "Quantidade", "Chave2"})
            grid->addColumn(QLatin1String(name)).setWidth(110);
        lines.open();
    }

    bool show() {
        window.show();
        grid->setFocus();
        return QTest::qWaitForWindowActive(&window) && QApplication::focusWidget() == grid;
    }
    void click(int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }
    QString field(const char* name) const { return lines.fieldByName(QLatin1String(name)).asString(); }
    QString editorText() const { return grid->inplaceEditor()->text(); }
};

} // namespace

class TestDBGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        FormatSettings brazil;
        brazil.decimalSeparator = QLatin1Char(',');
        brazil.thousandSeparator = QLatin1Char('.');
        setFormatSettings(brazil);
    }

    void currentRowFollowsTheDatasetBothWays() {
        Fixture f;
        QVERIFY(f.show());
        QCOMPARE(f.grid->currentIndex().row(), 0);
        f.lines.next();
        QCOMPARE(f.grid->currentIndex().row(), 1);
        f.lines.last();
        QCOMPARE(f.grid->currentIndex().row(), 2);

        f.click(0, 3);
        QCOMPARE(f.lines.recNo(), 0);
        QCOMPARE(f.grid->currentIndex().row(), 0);
        QCOMPARE(f.grid->selectedIndex(), 3);

        // A pending change that cannot be stored keeps the grid where it is.
        f.lines.beforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("Gravação recusada")); };
        type(QStringLiteral("9"));
        DialogScript dialogs;
        f.click(2, 3);
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Gravação recusada.")});
        QCOMPARE(f.lines.recNo(), 0);
        QCOMPARE(f.grid->currentIndex().row(), 0);
        QCOMPARE(f.lines.state(), TDataSetState::Edit);
        QCOMPARE(f.field("Quantidade"), QStringLiteral("9"));
    }

    void typedCodeReachesTheFieldOnTab() {
        Fixture f;
        QVERIFY(f.show());
        type(QStringLiteral("P3"));
        QVERIFY(f.grid->editorMode());
        QCOMPARE(f.editorText(), QStringLiteral("P3"));
        QCOMPARE(f.lines.state(), TDataSetState::Edit);
        QCOMPARE(f.field("Produto"), QStringLiteral("P1")); // still in the editor only
        press(Qt::Key_Tab);
        QCOMPARE(f.field("Produto"), QStringLiteral("P3"));
        QCOMPARE(f.field("Descricao"), QStringLiteral("Botao"));
        QCOMPARE(f.grid->selectedIndex(), 1);
        QVERIFY(!f.grid->editorMode());
        press(Qt::Key_Backtab);
        QCOMPARE(f.grid->selectedIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), f.grid); // Tab never leaves the grid
    }

    // The program writes a field while the editor holds typed text: a write into the edited
    // field replaces the text, a write into another field keeps it pending.
    void programWriteWhileTyping_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("stored");
        QTest::newRow("edited field") << "Produto"
                                      << "P2"
                                      << "P2";
        QTest::newRow("another field") << "Unidade"
                                       << "P3"
                                       << "P3";
    }
    void programWriteWhileTyping() {
        QFETCH(QString, written);
        QFETCH(QString, editor);
        QFETCH(QString, stored);
        Fixture f;
        QVERIFY(f.show());
        type(QStringLiteral("P3"));
        f.lines.fieldByName(written).setAsString(written == QLatin1String("Produto") ? "P2" : "4");
        QCOMPARE(f.editorText(), editor);
        press(Qt::Key_Tab);
        QCOMPARE(f.field("Produto"), stored);
        QCOMPARE(f.field("Descricao"), stored == QLatin1String("P2") ? QStringLiteral("Agulha") : "Botao");
    }

    void enterTogglesTheEditorAndWrites() {
        Fixture f;
        QVERIFY(f.show());
        f.grid->setSelectedIndex(3);
        press(Qt::Key_Return);
        QVERIFY(f.grid->editorMode());
        QCOMPARE(f.editorText(), QStringLiteral("1,5"));
        QCOMPARE(f.lines.state(), TDataSetState::Browse); // showing the editor edits nothing yet
        type(QStringLiteral("7"));
        QCOMPARE(f.lines.state(), TDataSetState::Edit);
        press(Qt::Key_Enter);
        QVERIFY(!f.grid->editorMode());
        QCOMPARE(f.lines.fieldByName(QStringLiteral("Quantidade")).asFloat(), 7.0);
        press(Qt::Key_Return);
        QVERIFY(f.grid->editorMode());
        QCOMPARE(f.editorText(), QStringLiteral("7"));
    }

    void keyDownHandlerSeesEnterBeforeTheGrid() {
        Fixture f;
        QVERIFY(f.show());
        QList<int> keys;
        QString produtoAtEnter;
        f.grid->onKeyDown = [&](int& key, Qt::KeyboardModifiers) {
            keys << key;
            if (key == 13 && f.grid->selectedIndex() == 0) {
                produtoAtEnter = f.field("Produto");
                f.grid->setSelectedIndex(2); // leaving the cell writes the typed code
            }
        };
        type(QStringLiteral("P2"));
        press(Qt::Key_Return);
        QCOMPARE(keys, (QList<int>{Qt::Key_P, Qt::Key_2, 13}));
        QCOMPARE(produtoAtEnter, QStringLiteral("P1"));
        QCOMPARE(f.field("Produto"), QStringLiteral("P2"));
        QCOMPARE(f.grid->selectedIndex(), 2);
        QVERIFY(f.grid->editorMode()); // the grid's own Enter, on the column now selected
        QCOMPARE(f.editorText(), QStringLiteral("1"));

        // A consumed key never reaches the grid.
        f.grid->onKeyDown = [](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Escape)
                key = 0;
        };
        press(Qt::Key_Escape);
        QVERIFY(f.grid->editorMode());
    }

    // An owner that walks the columns on Enter and, at the end of a line, goes to the last
    // line and appends one: the grid's own Enter then opens the editor on the new line.
    void enterWalkThroughALine() {
        Fixture f;
        QVERIFY(f.show());
        f.grid->onKeyDown = [&](int& key, Qt::KeyboardModifiers) {
            if (key != 13)
                return;
            const int column = f.grid->selectedIndex();
            if (column < 3) {
                f.grid->setSelectedIndex(column + 1);
                return;
            }
            f.grid->setSelectedIndex(0);
            f.lines.last();
            if (!f.field("Produto").isEmpty())
                f.lines.append();
        };
        type(QStringLiteral("P2"));
        press(Qt::Key_Return); // to the description: its list shows
        QVERIFY(f.grid->editorMode() && f.grid->pickList()->isVisible());
        QCOMPARE(f.field("Descricao"), QStringLiteral("Agulha"));
        press(Qt::Key_Return);
        QCOMPARE(f.grid->selectedIndex(), 2);
        type(QStringLiteral("4"));
        press(Qt::Key_Return);
        type(QStringLiteral("2,5"));
        press(Qt::Key_Return);
        QCOMPARE(f.lines.state(), TDataSetState::Insert);
        QCOMPARE(f.lines.recNo(), 3);
        QCOMPARE(f.grid->currentIndex().row(), 3);
        QCOMPARE(f.grid->selectedIndex(), 0);
        QVERIFY(f.grid->editorMode() && f.grid->inplaceEditor()->hasFocus());
        QSqlQuery q(f.db.raw());
        QVERIFY(q.exec(
            QStringLiteral("SELECT Produto, Unidade, Quantidade FROM FormulacaoConfig2 ORDER BY Chave2")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("P2"));
        QCOMPARE(q.value(1).toInt(), 4);
        QCOMPARE(q.value(2).toDouble(), 2.5);
    }

    // Keys as the window system delivers them, all at one event address: a key that neither
    // the editor nor the grid takes travels on to the grid's parent once, and the key after
    // it is the grid's own again.
    void keysPassedOnByTheEditor() {
        Fixture f;
        QVERIFY(f.show());
        QList<int> down;
        f.grid->onKeyDown = [&](int& key, Qt::KeyboardModifiers) { down << key; };
        KeyLog atWindow(&f.window);
        KeyLog atApplication(qApp);
        testsupport::sendKeys(f.grid, QStringLiteral("7{F5}8"));
        QVERIFY(f.grid->editorMode());
        QCOMPARE(f.editorText(), QStringLiteral("78"));
        testsupport::sendKeys(f.grid, QStringLiteral("{Esc}{Down}{F5}"));
        QCOMPARE(down,
                 (QList<int>{Qt::Key_7, Qt::Key_F5, Qt::Key_8, Qt::Key_Escape, Qt::Key_Down, Qt::Key_F5}));
        QCOMPARE(atWindow.keys, (QList<int>{Qt::Key_F5, Qt::Key_F5}));
        QCOMPARE(f.lines.recNo(), 1);
        QCOMPARE(f.field("Produto"), QStringLiteral("P2"));
        QCOMPARE(atApplication.events.size(), 1); // every key came in one event object
    }

    // The cell editor holds at most the field's size in characters: an emoji (two UTF-16
    // units) as the 15th character of a product code is taken whole, a 16th is refused.
    void cellEditorTakesWholeCharacters() {
        Fixture f;
        QVERIFY(f.show());
        const QString code = QStringLiteral("ABCDEFGHIJKLMN\U0001F600");
        testsupport::sendKeys(f.grid, code + "Z{Tab}");
        QCOMPARE(f.field("Produto"), code);
    }

    void nonNumberInAFloatColumnShowsOneError() {
        Fixture f;
        QVERIFY(f.show());
        f.grid->setSelectedIndex(3);
        DialogScript dialogs;
        type(QStringLiteral("abc"));
        press(Qt::Key_Tab);
        QCOMPARE(dialogs.shown().size(), size_t(1));
        QCOMPARE(dialogs.shown().front().type, TMsgDlgType::Error);
        QCOMPARE(f.lines.fieldByName(QStringLiteral("Quantidade")).asFloat(), 1.5);
        QCOMPARE(f.grid->selectedIndex(), 3);
        QVERIFY(f.grid->editorMode());
        QCOMPARE(f.editorText(), QStringLiteral("abc"));

        // Storing the row writes the pending text again, and is refused by it.
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.lines.post());
        QCOMPARE(f.lines.state(), TDataSetState::Edit);
        QCOMPARE(f.editorText(), QStringLiteral("abc"));
    }

    void escapeDropsTheEditorThenCancelsTheRow() {
        Fixture f;
        QVERIFY(f.show());
        f.grid->setSelectedIndex(3);
        type(QStringLiteral("8"));
        press(Qt::Key_Return);
        QCOMPARE(f.field("Quantidade"), QStringLiteral("8"));
        press(Qt::Key_Return);
        type(QStringLiteral("9"));
        press(Qt::Key_Escape); // the editor goes, its text with it
        QVERIFY(!f.grid->editorMode());
        QCOMPARE(f.field("Quantidade"), QStringLiteral("8"));
        QCOMPARE(f.lines.state(), TDataSetState::Edit);
        press(Qt::Key_Escape); // the row's edit is cancelled
        QCOMPARE(f.lines.state(), TDataSetState::Browse);
        QCOMPARE(f.field("Quantidade"), QStringLiteral("1,5"));
        QCOMPARE(rowsInTable(f.db), 3);
    }

    void ctrlDeleteAsks_data() {
        QTest::addColumn<TModalResult>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("OK deletes") << TModalResult::OK << 2;
        QTest::newRow("Cancelar keeps") << TModalResult::Cancel << 3;
    }
    void ctrlDeleteAsks() {
        QFETCH(TModalResult, answer);
        QFETCH(int, rows);
        Fixture f;
        QVERIFY(f.show());
        f.lines.next();
        DialogScript dialogs;
        dialogs.answer(answer);
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs.shown().size(), size_t(1));
        QCOMPARE(dialogs.shown().front().caption, QStringLiteral("Confirmar"));
        QCOMPARE(f.lines.recordCount(), rows);
        QCOMPARE(rowsInTable(f.db), rows);
        QCOMPARE(f.grid->model()->rowCount(), rows);
    }

    void untouchedNewRowIsDropped() {
        Fixture f;
        QVERIFY(f.show());
        f.lines.last();
        press(Qt::Key_Down);
        QCOMPARE(f.lines.state(), TDataSetState::Insert);
        QCOMPARE(f.lines.recNo(), 3);
        QCOMPARE(f.grid->model()->rowCount(), 4);
        press(Qt::Key_Down); // no second new row below an untouched one
        QCOMPARE(f.lines.recordCount(), 4);
        press(Qt::Key_Up); // Up leaves it: it goes
        QCOMPARE(f.lines.state(), TDataSetState::Browse);
        QCOMPARE(f.lines.recordCount(), 3);
        QCOMPARE(f.grid->currentIndex().row(), 2);

        press(Qt::Key_Down);
        QCOMPARE(f.lines.state(), TDataSetState::Insert);
        f.outside->setFocus(); // the focus leaves the grid
        QCOMPARE(f.lines.state(), TDataSetState::Browse);
        QCOMPARE(f.lines.recordCount(), 3);
        QCOMPARE(f.grid->model()->rowCount(), 3);

        // A typed value, even one still in the editor, keeps the new row.
        f.grid->setFocus();
        press(Qt::Key_Down);
        type(QStringLiteral("P2"));
        f.outside->setFocus();
        QCOMPARE(f.lines.state(), TDataSetState::Insert);
        f.lines.post();
        QCOMPARE(rowsInTable(f.db), 4);
        QCOMPARE(f.field("Produto"), QStringLiteral("P2"));
    }

    // Insert starts a new row above the current one, also from the editor, after storing the
    // row being typed; an untouched new row gets no second one. With Shift or Ctrl the key is
    // the editor's (paste, copy).
    void insertKeyInsertsARow() {
        Fixture f;
        QVERIFY(f.show());
        f.lines.next();
        f.grid->setSelectedIndex(3);
        type(QStringLiteral("7")); // into the editor of row 2
        press(Qt::Key_Insert);
        QCOMPARE(rowsInTable(f.db), 3);
        QCOMPARE(f.lines.state(), TDataSetState::Insert);
        QCOMPARE(f.lines.recNo(), 1);
        QCOMPARE(f.grid->model()->rowCount(), 4);
        QCOMPARE(f.grid->currentIndex().row(), 1);
        press(Qt::Key_Insert);
        QCOMPARE(f.lines.recordCount(), 4);
        f.grid->setSelectedIndex(0);
        type(QStringLiteral("P3"));
        press(Qt::Key_Insert, Qt::ShiftModifier);
        press(Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(f.lines.recordCount(), 4);
        press(Qt::Key_Up); // stores the new row
        QCOMPARE(f.lines.state(), TDataSetState::Browse);
        QCOMPARE(rowsInTable(f.db), 4);
        QSqlQuery q(f.db.raw());
        QVERIFY(
            q.exec(QStringLiteral("SELECT Produto, Quantidade FROM FormulacaoConfig2 WHERE Quantidade = 7 "
                                  "OR (Produto = 'P3' AND Quantidade IS NULL) ORDER BY Chave2")));
        QStringList stored;
        while (q.next())
            stored << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        QCOMPARE(stored, (QStringList{"P2=7", "P3="}));
    }

    // Clicking another row drops an untouched new row first; the row clicked is the one
    // reached, also when the rows below the new one move up.
    void clickAwayFromAnUntouchedNewRow_data() {
        QTest::addColumn<bool>("append");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("reached");
        QTest::newRow("appended, row above") << true << 1 << "P2";
        QTest::newRow("inserted, row below") << false << 3 << "P3";
    }
    void clickAwayFromAnUntouchedNewRow() {
        QFETCH(bool, append);
        QFETCH(int, clicked);
        QFETCH(QString, reached);
        Fixture f;
        QVERIFY(f.show());
        if (append) {
            f.lines.append();
        } else {
            f.lines.next();
            f.lines.insert();
        }
        QCOMPARE(f.grid->model()->rowCount(), 4);
        f.click(clicked, 0);
        QCOMPARE(f.lines.state(), TDataSetState::Browse);
        QCOMPARE(f.lines.recordCount(), 3);
        QCOMPARE(f.field("Produto"), reached);
        QCOMPARE(f.grid->currentIndex().row(), f.lines.recNo());
    }

    void lookupListMovesTheCatalogueAndWritesTheKey() {
        Fixture f;
        QVERIFY(f.show());
        f.grid->setSelectedIndex(1);
        press(Qt::Key_Return);
        QComboBox* list = f.grid->pickList();
        QVERIFY(f.grid->editorMode() && list->isVisible());
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("Agulha"));
        QCOMPARE(list->currentText(), QStringLiteral("Linha"));
        QCOMPARE(f.produtos.recNo(), 0); // showing the editor moves nothing

        list->showPopup(); // the line's product: P1 "Linha", row 2
        QCOMPARE(f.produtos.recNo(), 2);
        QTest::keyClick(list->view(), Qt::Key_Up);
        QCOMPARE(f.produtos.recNo(), 1);
        QCOMPARE(f.field("Produto"), QStringLiteral("P1"));
        QTest::keyClick(list->view(), Qt::Key_Return);
        QCOMPARE(f.field("Produto"), QStringLiteral("P3"));
        QCOMPARE(f.field("Descricao"), QStringLiteral("Botao"));
        QCOMPARE(f.lines.state(), TDataSetState::Edit);
        QCOMPARE(f.produtos.recNo(), 1);

        // Closed without a choice: the catalogue stays where the highlight left it.
        list->showPopup();
        QTest::keyClick(list->view(), Qt::Key_Down);
        QCOMPARE(f.produtos.recNo(), 2);
        list->hidePopup();
        QCOMPARE(f.produtos.recNo(), 2);
        QCOMPARE(f.field("Produto"), QStringLiteral("P3"));
        QCOMPARE(list->currentText(), QStringLiteral("Botao"));

        // A line without a product opens the list on the catalogue's first row.
        press(Qt::Key_Escape);
        f.lines.append();
        f.grid->setFocus();
        press(Qt::Key_Return);
        QVERIFY(f.grid->editorMode());
        list->showPopup();
        QCOMPARE(f.produtos.recNo(), 0);
        list->hidePopup();
    }

    // Over a large catalogue the list holds the rows read, reads more as it is scrolled,
    // and typed text finds the first description that begins with it.
    void lookupListReadsAsScrolledAndFindsTypedText() {
        Fixture f;
        {
            QSqlDatabase raw = f.db.raw();
            raw.transaction();
            QSqlQuery q(raw);
            q.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao) VALUES (?, ?)"));
            for (int i = 0; i < 3000; ++i) {
                q.addBindValue(QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')));
                QVERIFY(q.exec());
            }
            QVERIFY(raw.commit());
        }
        f.produtos.refresh();
        QVERIFY(f.show());
        f.grid->setSelectedIndex(1);
        press(Qt::Key_Return);
        QComboBox* list = f.grid->pickList();
        // "Linha" sorts after every item: it is not among the rows read, and shows all the same.
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->placeholderText(), QStringLiteral("Linha"));
        list->showPopup();
        QCOMPARE(f.produtos.fieldByName("Produto").asString(), QStringLiteral("P1"));
        QCOMPARE(list->view()->currentIndex().data().toString(), QStringLiteral("Linha"));
        QVERIFY2(list->count() < 1000, qPrintable(QString::number(list->count())));

        QTest::keyClicks(list->view(), QStringLiteral("item 27"));
        QCOMPARE(f.produtos.fieldByName("Descricao").asString(), QStringLiteral("Item 2700"));
        QCOMPARE(list->view()->currentIndex().data().toString(), QStringLiteral("Item 2700"));
        QTest::keyClick(list->view(), Qt::Key_Up);
        QCOMPARE(f.produtos.fieldByName("Descricao").asString(), QStringLiteral("Item 2699"));
        const int read = list->count();
        QVERIFY2(read < 1000, qPrintable(QString::number(read)));
        list->view()->scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(list->count() > read);
        // Scrolled to its top, the list reads the rows before and keeps its place.
        const int before = list->count();
        list->view()->scrollToTop();
        QCoreApplication::processEvents();
        QVERIFY(list->count() > before);
        QCOMPARE(list->view()->currentIndex().data().toString(), QStringLiteral("Item 2699"));
        QTest::keyClick(list->view(), Qt::Key_Return);
        QCOMPARE(f.field("Produto"), QStringLiteral("C2699"));
        QCOMPARE(f.field("Descricao"), QStringLiteral("Item 2699"));
    }

    // The drop-down editor has the edit menu of a read-only edit box: Copy copies the
    // entry shown; the other items are there, disabled.
    void lookupListHasTheEditMenu() {
        Fixture f;
        QVERIFY(f.show());
        f.grid->setSelectedIndex(1);
        testsupport::sendKeys(f.grid, QStringLiteral("{Enter}"));
        QComboBox* list = f.grid->pickList();
        QVERIFY(list->isVisible() && list->hasFocus());
        QApplication::clipboard()->clear();
        QStringList items;
        QTimer::singleShot(0, list, [&items] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* copy = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                const QString text = action->text().section(u'\t', 0, 0);
                items << text + (action->isEnabled() ? "" : " (off)");
                if (text == QLatin1String("&Copy"))
                    copy = action;
            }
            menu->setActiveAction(copy);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), list->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(list, &event);
        QCOMPARE(items, (QStringList{"&Undo (off)", "&Redo (off)", "Cu&t (off)", "&Copy", "&Paste (off)",
                                     "Delete (off)", "Select All (off)"}));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Linha"));
    }

    void lookupPickRefusedByTheKeyHandlerKeepsTheValue() {
        Fixture f;
        QVERIFY(f.show());
        QStringList changes;
        f.lines.fieldByName(QStringLiteral("Produto")).onChange = [&](TField& field) {
            changes << field.asString();
            throw EAbort();
        };
        f.grid->setSelectedIndex(1);
        press(Qt::Key_Return);
        QComboBox* list = f.grid->pickList();
        DialogScript dialogs;
        list->showPopup();
        QTest::keyClick(list->view(), Qt::Key_Home);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QCOMPARE(changes, QStringList{QStringLiteral("P2")});
        QVERIFY(dialogs.shown().empty());
        QCOMPARE(f.field("Produto"), QStringLiteral("P2"));
        QCOMPARE(f.lines.state(), TDataSetState::Edit);
    }

    void readOnlyCellsRefuseEditing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("columnReadOnly");
        QTest::addColumn<bool>("gridReadOnly");
        QTest::newRow("read-only field") << 4 << false << false;
        QTest::newRow("read-only column") << 2 << true << false;
        QTest::newRow("read-only grid") << 0 << false << true;
    }
    void readOnlyCellsRefuseEditing() {
        QFETCH(int, column);
        QFETCH(bool, columnReadOnly);
        QFETCH(bool, gridReadOnly);
        Fixture f;
        QVERIFY(f.show());
        f.grid->column(column).setReadOnly(columnReadOnly);
        f.grid->setReadOnly(gridReadOnly);
        f.grid->setSelectedIndex(column);
        type(QStringLiteral("5"));
        press(Qt::Key_Return);
        QVERIFY(!f.grid->editorMode());
        QCOMPARE(f.lines.state(), TDataSetState::Browse);
        QCOMPARE(f.grid->selectedIndex(), column);
    }

    void pasteIntoTheEditorGoesThroughAutoEdit_data() {
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<QString>("produto");
        QTest::newRow("auto-edit on") << true << "P3";
        QTest::newRow("auto-edit off") << false << "P1";
    }
    void pasteIntoTheEditorGoesThroughAutoEdit() {
        QFETCH(bool, autoEdit);
        QFETCH(QString, produto);
        Fixture f;
        f.source.setAutoEdit(autoEdit);
        QVERIFY(f.show());
        press(Qt::Key_Return);
        QVERIFY(f.grid->editorMode());
        QApplication::clipboard()->setText(QStringLiteral("P3"));
        f.grid->inplaceEditor()->selectAll();
        f.grid->inplaceEditor()->paste(); // as the editor's own menu does
        QCOMPARE(f.editorText(), produto);
        press(Qt::Key_Tab);
        QCOMPARE(f.field("Produto"), produto);
        QCOMPARE(f.lines.editing(), autoEdit);
    }

    void f2IsNoEditKey() {
        Fixture f;
        QVERIFY(f.show());
        press(Qt::Key_F2);
        QVERIFY(!f.grid->editorMode());
        QCOMPARE(f.lines.state(), TDataSetState::Browse);
    }

    void finderStyleGridHandsKeysAndDoubleClicksToItsOwner() {
        Fixture f;
        f.grid->setReadOnly(true);
        f.grid->setOption(TGridOption::RowSelect, true);
        QVERIFY(f.show());
        QString pressed;
        int doubleClicks = 0;
        f.grid->onKeyPress = [&](QChar& key) { pressed += key; };
        f.grid->onDblClick = [&] { ++doubleClicks; };
        type(QStringLiteral("a"));
        press(Qt::Key_Return);
        QCOMPARE(pressed, QString(QStringLiteral("a")) + QChar(13));
        QVERIFY(!f.grid->editorMode());
        f.click(1, 0); // a double click starts with a press
        QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {},
                           f.grid->visualRect(f.grid->model()->index(1, 0)).center());
        QCOMPARE(f.lines.recNo(), 1);
        QHeaderView* titles = f.grid->horizontalHeader();
        QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {},
                           QPoint(titles->sectionViewportPosition(0) + 20, titles->height() / 2));
        QHeaderView* indicator = f.grid->verticalHeader();
        QTest::mouseDClick(indicator->viewport(), Qt::LeftButton, {}, QPoint(indicator->width() / 2, 5));
        QCOMPARE(doubleClicks, 3);
    }

    void cellDrawingHandlerSeesItsRowAndRedraws() {
        Fixture f;
        QVERIFY(f.show());
        QSet<QString> seen;
        f.grid->onDrawColumnCell = [&](const QRect& rect, int dataCol, TColumn& column,
                                       TGridDrawState state) {
            QCOMPARE(column.fieldName(), f.grid->column(dataCol).fieldName());
            if (dataCol == 0) {
                seen << f.field("Produto");
                f.grid->canvas().brush = QBrush(Qt::yellow);
                f.grid->canvas().fontColor = Qt::red;
                f.grid->defaultDrawColumnCell(rect, dataCol, column, state);
            }
        };
        QImage image(f.grid->size(), QImage::Format_ARGB32);
        f.grid->render(&image);
        QCOMPARE(seen, (QSet<QString>{"P1", "P2", "P3"}));
        QCOMPARE(f.lines.recNo(), 0);
        const QRect cell = f.grid->visualRect(f.grid->model()->index(1, 0));
        const QPoint inImage =
            f.grid->viewport()->mapTo(f.grid, cell.topLeft()) + QPoint(cell.width() - 3, 3);
        QCOMPARE(QColor(image.pixel(inImage)), QColor(Qt::yellow));
    }

    // A large table: the grid's rows grow with the rows read, painting reads only the rows it
    // shows, and the list scrolls, pages and jumps to either end.
    void rowsGrowAsReadAndPaintingReadsOnlyTheVisibleRows() {
        TestDatabase db(DbKind::SQLite);
        {
            QSqlDatabase raw = db.raw();
            raw.transaction();
            QSqlQuery q(raw);
            q.prepare(QStringLiteral(
                "INSERT INTO FormulacaoConfig2 (Chave, Produto, ENSA) VALUES ('00001', ?, '2')"));
            for (int i = 0; i < 100000; ++i) {
                q.bindValue(0, QString::number(i));
                QVERIFY(q.exec());
            }
            QVERIFY(raw.commit());
        }
        TTable lines(QStringLiteral("TFormulacao1"));
        lines.setTableName(QStringLiteral("FormulacaoConfig2"));
        lines.setIndexFieldNames(QStringLiteral("Chave2"));
        lines.addField(QStringLiteral("Chave2"), TFieldType::AutoInc);
        lines.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        lines.addCalcField(QStringLiteral("Rotulo"), TFieldType::String, 20);
        int rowsRead = 0; // the calculated field is computed once for each row read
        lines.onCalcFields = [&](TDataSet& ds) {
            ++rowsRead;
            ds.fieldByName(QStringLiteral("Rotulo"))
                .setAsString(ds.fieldByName(QStringLiteral("Produto")).asString());
        };
        TDataSource source(&lines);
        TDBGrid grid;
        grid.resize(400, 300);
        grid.setDataSource(&source);
        grid.addColumn(QStringLiteral("Produto"));
        grid.addColumn(QStringLiteral("Rotulo"));
        lines.open();
        const int first = grid.model()->rowCount();
        QVERIFY2(first > 0 && first < 1000, qPrintable(QString::number(first)));
        rowsRead = 0;
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCoreApplication::processEvents();
        const int page = grid.visibleRowCount();
        QVERIFY(page > 5);
        rowsRead = 0;
        grid.viewport()->repaint();
        QVERIFY2(rowsRead > 0 && rowsRead <= page + 2, qPrintable(QString::number(rowsRead)));

        // Scrolled to the last row read, the view reads on.
        grid.scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(grid.model()->rowCount() > first);
        QVERIFY(grid.model()->rowCount() < 100000);
        rowsRead = 0;
        grid.viewport()->repaint();
        QVERIFY2(rowsRead > 0 && rowsRead <= page + 2, qPrintable(QString::number(rowsRead)));
        QCOMPARE(lines.recNo(), 0); // painting and scrolling moved no cursor

        // Paging down past the rows read, then to the end and back up.
        grid.setFocus();
        for (int i = 0; i < 2 * first / page + 1; ++i)
            QTest::keyClick(&grid, Qt::Key_PageDown);
        QCOMPARE(grid.currentIndex().row(), lines.recNo());
        QCOMPARE(lines.fieldByName("Produto").asString(), QString::number(lines.recNo()));
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(lines.fieldByName("Produto").asString(), QStringLiteral("99999"));
        QCOMPARE(grid.currentIndex().row(), lines.recNo());
        QCOMPARE(grid.cellText(lines.recNo(), 1), QStringLiteral("99999"));
        QVERIFY(grid.model()->rowCount() < 100000);
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(lines.fieldByName("Produto").asString(), QStringLiteral("99998"));
        // Scrolled to the top of rows read from the end, the rows before them are read and the
        // same rows stay in view.
        const QString topBefore = grid.cellText(grid.rowAt(0), 0);
        grid.scrollToTop();
        QCoreApplication::processEvents();
        QVERIFY(grid.rowAt(0) > 0);
        QVERIFY(grid.cellText(grid.rowAt(0), 0).toInt() < topBefore.toInt());
        QCOMPARE(lines.fieldByName("Produto").asString(), QStringLiteral("99998"));
        QCOMPARE(grid.currentIndex().row(), lines.recNo());
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(lines.fieldByName("Produto").asString(), QStringLiteral("0"));
        QCOMPARE(grid.currentIndex().row(), 0);
    }
};

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
