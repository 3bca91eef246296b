// The main window's layout, built without a database (the creation event does not run).

#include "platform/forms/DBControls.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/DBNavigator.h"
#include "platform/forms/Menus.h"
#include "workbench/FFormula02.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

using namespace plat;

namespace {

// The data functions run before a window exists, so their rows carry names, and each test looks
// the pointer up in its own window. A control named in a data table must have an entry here, as an
// unknown name gives null. The pointers are good only while w lives.
QHash<QString, QWidget*> controlsOf(TFFormula02& w) {
    return {
        {"Panel1", w.Panel1},
        {"Panel6", w.Panel6},
        {"GroupBox1", w.GroupBox1},
        {"ETotal", w.ETotal},
        {"GroupBox2", w.GroupBox2},
        {"LCusto", w.LCusto},
        {"GroupBox5", w.GroupBox5},
        {"ELocalizar", w.ELocalizar},
        {"GroupBox4", w.GroupBox4},
        {"DBText1", w.DBText1},
        {"GroupBox3", w.GroupBox3},
        {"DBNavigator9", w.DBNavigator9},
        {"SBKVR", w.SBKVR},
        {"SBClientesSimples", w.SBClientesSimples},
        {"SpeedButton2", w.SpeedButton2},
        {"Label1", w.Label1},
        {"DBEdit1", w.DBEdit1},
        {"DBGForSai", w.DBGForSai},
    };
}

// Pixels of `image` in row y, from x0 to x1, that have exactly `color`.
int pixelsOfColor(const QImage& image, int y, int x0, int x1, QColor color) {
    // x1 is excluded. The match is exact, so blended pixels at the edge of a glyph or line are not
    // counted.
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += image.pixelColor(x, y) == color;
    return n;
}

} // namespace

// Every test creates a fresh TFFormula02, so no test depends on another's changes. Where a slot
// has a twin ending in _data, Qt Test runs it once for each row of that table. Most checks need
// only the constructed window; those on painting, resizing, centring and the menu show it first
// and wait until it is exposed.
class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void window();
    void geometry_data();
    void geometry();
    void captions_data();
    void captions();
    void fonts_data();
    void fonts();
    void blueTexts();
    void totalsLabels();
    void hints_data();
    void hints();
    void navigator();
    void speedButtons();
    void dataBindings();
    void gridColumns_data();
    void gridColumns();
    void gridTitlesPaintedBlue();
    void resizing();
    void rightClickOpensTheMenu_data();
    void rightClickOpensTheMenu();
};

void TestLayout::window() {
    TFFormula02 w;
    // The runs of blanks in the caption are part of the expected text.
    QCOMPARE(w.caption(), QStringLiteral("Quindelmar      v 3.23"));
    QCOMPARE(w.size(), QSize(798, 451));
    QCOMPARE(w.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(w.font().pixelSize(), 13);
    QCOMPARE(popupMenuOf(&w), w.PopupMenu1);
    QCOMPARE(w.PopupMenu1->items().size(), size_t(1));
    QCOMPARE(w.PopupMenu1->items().front(), w.Produtos1);
    QCOMPARE(w.Produtos1->caption(), QStringLiteral("Produtos"));
    QCOMPARE(w.Produtos1->shortCut(), QKeySequence(Qt::Key_F2));
    // Resizable, with the system's full set of title-bar boxes.
    QVERIFY(!w.windowFlags().testFlag(Qt::CustomizeWindowHint));
    // Equal minimum and maximum sizes would fix the window's size.
    QVERIFY(w.minimumSize() != w.maximumSize());

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The frame's position is known only once the window is on screen. Two pixels of difference
    // are allowed for halving odd sizes, and the centre is that of the available area, which
    // leaves out taskbars.
    const QPoint offCentre = w.frameGeometry().center() - w.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
}

void TestLayout::geometry_data() {
    // Rectangles are relative to the parent, and an empty parent name stands for the window
    // itself. The rows fit together: the panels' heights 50 + 401 fill the window's 451, and the
    // group boxes are 5 pixels apart (5 + 110 + 5 = 120). In GroupBox3 the navigator ends at 9 +
    // 198 = 207, where the first speed button starts. A change to one width therefore moves
    // several rows.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("Panel1") << "Panel1"
                            << "" << QRect(0, 0, 798, 50);
    QTest::newRow("Panel6") << "Panel6"
                            << "" << QRect(0, 50, 798, 401);
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "Panel1" << QRect(5, 1, 110, 45);
    QTest::newRow("ETotal") << "ETotal"
                            << "GroupBox1" << QRect(2, 15, 100, 22);
    QTest::newRow("GroupBox2") << "GroupBox2"
                               << "Panel1" << QRect(120, 1, 110, 45);
    QTest::newRow("LCusto") << "LCusto"
                            << "GroupBox2" << QRect(2, 15, 100, 22);
    QTest::newRow("GroupBox5") << "GroupBox5"
                               << "Panel1" << QRect(235, 1, 95, 45);
    QTest::newRow("ELocalizar") << "ELocalizar"
                                << "GroupBox5" << QRect(8, 16, 79, 23);
    QTest::newRow("GroupBox4") << "GroupBox4"
                               << "Panel1" << QRect(335, 1, 58, 45);
    QTest::newRow("DBText1") << "DBText1"
                             << "GroupBox4" << QRect(2, 15, 50, 22);
    QTest::newRow("GroupBox3") << "GroupBox3"
                               << "Panel1" << QRect(398, 1, 283, 45);
    QTest::newRow("DBNavigator9") << "DBNavigator9"
                                  << "GroupBox3" << QRect(9, 16, 198, 23);
    QTest::newRow("SBKVR") << "SBKVR"
                           << "GroupBox3" << QRect(207, 16, 22, 23);
    QTest::newRow("SBClientesSimples") << "SBClientesSimples"
                                       << "GroupBox3" << QRect(229, 16, 22, 23);
    QTest::newRow("SpeedButton2") << "SpeedButton2"
                                  << "GroupBox3" << QRect(251, 16, 22, 23);
    QTest::newRow("Label1") << "Label1"
                            << "Panel1" << QRect(686, 6, 53, 15);
    QTest::newRow("DBEdit1") << "DBEdit1"
                             << "Panel1" << QRect(686, 22, 107, 23);
}

void TestLayout::geometry() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    // The window is not shown, so these are the positions that construction alone gives. The grid
    // has no row here; resizing() compares it with its panel's contents.
    TFFormula02 w;
    const auto controls = controlsOf(w);
    QWidget* control = controls.value(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), parent.isEmpty() ? &w : controls.value(parent));
    QCOMPARE(control->geometry(), rect);
}

void TestLayout::captions_data() {
    // ETotal and LCusto hold a single blank here, because the totals are not calculated until the
    // creation event has run.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "Quantidade saída";
    QTest::newRow("GroupBox2") << "GroupBox2"
                               << "Custo total";
    QTest::newRow("GroupBox5") << "GroupBox5"
                               << "Localização";
    QTest::newRow("GroupBox4") << "GroupBox4"
                               << "DP";
    QTest::newRow("GroupBox3") << "GroupBox3"
                               << "Movimentação";
    QTest::newRow("Label1") << "Label1"
                            << "Descrição";
    QTest::newRow("ETotal") << "ETotal"
                            << " ";
    QTest::newRow("LCusto") << "LCusto"
                            << " ";
}

void TestLayout::captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    TFFormula02 w;
    QWidget* control = controlsOf(w).value(name);
    // Group boxes keep their text as a title and labels as plain text. A row for any other kind of
    // control would need its own branch, since the second cast would give null.
    if (auto* box = qobject_cast<QGroupBox*>(control))
        QCOMPARE(box->title(), caption);
    else
        QCOMPARE(qobject_cast<QLabel*>(control)->text(), caption);
}

void TestLayout::fonts_data() {
    // Sizes are in pixels, so they do not vary with the screen's resolution. A font set in points
    // would report -1 as its pixel size and fail.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    for (const char* box : {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "GroupBox5"})
        QTest::newRow(box) << box << "Times New Roman" << 13;
    QTest::newRow("ETotal") << "ETotal"
                            << "Times New Roman" << 20;
    QTest::newRow("LCusto") << "LCusto"
                            << "Times New Roman" << 20;
    QTest::newRow("ELocalizar") << "ELocalizar"
                                << "Times New Roman" << 13;
    QTest::newRow("DBText1") << "DBText1"
                             << "Times New Roman" << 20;
    QTest::newRow("Label1") << "Label1"
                            << "Times New Roman" << 13;
    QTest::newRow("DBEdit1") << "DBEdit1"
                             << "Times New Roman" << 12;
}

void TestLayout::fonts() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    TFFormula02 w;
    const QFont font = controlsOf(w).value(name)->font();
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pixelSize(), pixels);
}

void TestLayout::blueTexts() {
    TFFormula02 w;
    // The casts give the list one element type, which the loop needs because the labels and the
    // data-bound text are of different classes.
    for (QWidget* control :
         {static_cast<QWidget*>(w.ETotal), static_cast<QWidget*>(w.LCusto), static_cast<QWidget*>(w.DBText1)})
        QCOMPARE(control->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // A palette colour spreads from a parent to its children. GroupBox1 holds ETotal, so blue set
    // on the box would also satisfy the check above; the box and Label1 must keep the window's own
    // colour.
    const QColor windowText = w.palette().color(QPalette::WindowText);
    QCOMPARE(w.GroupBox1->palette().color(QPalette::WindowText), windowText);
    QCOMPARE(w.Label1->palette().color(QPalette::WindowText), windowText);
}

void TestLayout::totalsLabels() {
    TFFormula02 w;
    for (TLabel* label : {w.ETotal, w.LCusto}) {
        // With automatic sizing on, a long total would stretch the label beyond its box. The
        // sixteen-character caption tests this: the label must stay at 100 x 22, the size given in
        // geometry_data().
        QVERIFY(!label->autoSize());
        QVERIFY(label->wordWrap());
        QVERIFY(label->alignment().testFlag(Qt::AlignRight));
        label->setCaption(QStringLiteral("1.234.567,000000"));
        QCOMPARE(label->size(), QSize(100, 22));
    }
}

void TestLayout::hints_data() {
    // Both totals share one hint. The speed buttons have no text, so the hint is the only wording
    // that tells the user what they do.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::newRow("ETotal") << "ETotal"
                            << "Total da venda/devolução";
    QTest::newRow("LCusto") << "LCusto"
                            << "Total da venda/devolução";
    QTest::newRow("SBKVR") << "SBKVR"
                           << "Criar Produto";
    QTest::newRow("SBClientesSimples") << "SBClientesSimples"
                                       << "Imprimir quindelmar";
    QTest::newRow("SpeedButton2") << "SpeedButton2"
                                  << "Executar fórmula";
}

void TestLayout::hints() {
    QFETCH(QString, name);
    QFETCH(QString, hint);
    TFFormula02 w;
    QCOMPARE(controlsOf(w).value(name)->toolTip(), hint);
}

void TestLayout::navigator() {
    TFFormula02 w;
    // The order of this table matters: the loop checks that each button lies to the right of the
    // one before.
    const std::pair<TNavigateBtn, const char*> expected[] = {
        {TNavigateBtn::First, "Primeiro Registro"},    {TNavigateBtn::Prior, "Registro Anterior"},
        {TNavigateBtn::Next, "Próximo Registro"},      {TNavigateBtn::Last, "Último Registro"},
        {TNavigateBtn::Insert, "Adicionar Registro"},  {TNavigateBtn::Delete, "Excluir Registro"},
        {TNavigateBtn::Edit, "Editar Registro"},       {TNavigateBtn::Post, "Gravar Registro"},
        {TNavigateBtn::Cancel, "Cancelar alterações"},
    };
    // Starting at -1 lets the first button stand at x = 0.
    int left = -1;
    for (const auto& [button, hint] : expected) {
        QVERIFY(w.DBNavigator9->isButtonVisible(button));
        // The hints are stored as UTF-8 bytes, so they are decoded explicitly to keep the accented
        // letters.
        QCOMPARE(w.DBNavigator9->hint(button), QString::fromUtf8(hint));
        QCOMPARE(w.DBNavigator9->button(button)->width(), 22); // 198 / 9
        QVERIFY(w.DBNavigator9->button(button)->x() > left);   // in this order
        left = w.DBNavigator9->button(button)->x();
    }
    QVERIFY(w.DBNavigator9->flat());
    // The form asks its own question when a header is deleted. With the navigator's confirmation
    // on as well, a click on the delete button would ask twice.
    QVERIFY(!w.DBNavigator9->confirmDelete());
}

void TestLayout::speedButtons() {
    TFFormula02 w;
    for (TSpeedButton* button : {w.SBKVR, w.SBClientesSimples, w.SpeedButton2}) {
        QVERIFY(button->isEnabled());
        QVERIFY(button->autoRaise());
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->iconSize(), QSize(16, 16));
        // The disabled picture must differ from the normal one, or the user could not tell a
        // greyed button from an active one.
        const QImage normal = button->icon().pixmap(16, QIcon::Normal).toImage();
        const QImage greyed = button->icon().pixmap(16, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        QVERIFY(!normal.isNull() && !greyed.isNull());
        QVERIFY(normal != greyed);
    }
    // Each button has its own picture, with red in the film strip and in the tick.
    const QImage film = w.SBKVR->icon().pixmap(16).toImage();
    const QImage printer = w.SBClientesSimples->icon().pixmap(16).toImage();
    const QImage tick = w.SpeedButton2->icon().pixmap(16).toImage();
    // Three pictures need all three pairs compared, as two unequal pairs do not rule out that the
    // film and the tick are the same.
    QVERIFY(film != printer && printer != tick && film != tick);
    // Looks for pure red row by row and stops at the first row that has it. One pixel is enough,
    // so small changes to a drawing do not break the test.
    auto hasRed = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            if (pixelsOfColor(image, y, 0, image.width(), QColor(Qt::red)) > 0)
                return true;
        return false;
    };
    QVERIFY(hasRed(film));
    QVERIFY(hasRed(tick));
    QVERIFY(!hasRed(printer));
}

void TestLayout::dataBindings() {
    TFFormula02 w;
    // The code, the description and the navigator share one data source, so they always act on the
    // same header. The grid uses the source of the lines instead.
    QCOMPARE(w.DBText1->dataSource(), &w.DSTransformacao4);
    QCOMPARE(w.DBText1->dataField(), QStringLiteral("Transformacao"));
    QCOMPARE(w.DBEdit1->dataSource(), &w.DSTransformacao4);
    QCOMPARE(w.DBEdit1->dataField(), QStringLiteral("Projeto"));
    QCOMPARE(w.DBNavigator9->dataSource(), &w.DSTransformacao4);
    QCOMPARE(w.DBGForSai->dataSource(), &w.DSFormulacao1);
    for (TGridOption option :
         {TGridOption::Titles, TGridOption::Indicator, TGridOption::ColumnResize, TGridOption::GridLines})
        QVERIFY(w.DBGForSai->option(option));
    // Selecting whole rows would get in the way of editing single cells, and the grid has to
    // accept input.
    QVERIFY(!w.DBGForSai->option(TGridOption::RowSelect));
    QVERIFY(!w.DBGForSai->readOnly());
}

void TestLayout::gridColumns_data() {
    // Only the cost column is read-only. The widths add up to 77 + 469 + 3 x 70 = 756, which fits
    // in the 798-pixel window, so all the titles are visible when gridTitlesPaintedBlue() grabs
    // them.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("0") << 0 << "Produto"
                       << "Produto" << 77 << false;
    QTest::newRow("1") << 1 << "Descricao"
                       << "Descrição" << 469 << false;
    QTest::newRow("2") << 2 << "Unidade"
                       << "Saída(unid)" << 70 << false;
    QTest::newRow("3") << 3 << "Quantidade"
                       << "Saída(qtd)" << 70 << false;
    QTest::newRow("4") << 4 << "CustoCadastro"
                       << "Custo" << 70 << true;
}

void TestLayout::gridColumns() {
    QFETCH(int, index);
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(int, width);
    QFETCH(bool, readOnly);
    TFFormula02 w;
    // The count catches an extra column, which no row of the table would notice, and shows that
    // the index is in range before it is used.
    QCOMPARE(w.DBGForSai->columnCount(), 5);
    TColumn& column = w.DBGForSai->column(index);
    QCOMPARE(column.fieldName(), field);
    QCOMPARE(column.field(), w.TFormulacao1.findField(field));
    QCOMPARE(column.title(), title);
    QCOMPARE(column.width(), width);
    // The width is held by the column and by the header that draws it, and the two must agree.
    QCOMPARE(w.DBGForSai->horizontalHeader()->sectionSize(index), width);
    QCOMPARE(column.readOnly(), readOnly);
    QVERIFY(column.visible());
    // Cells and titles have separate fonts, so both are checked. The colours differ too: cells use
    // the window's text colour and titles are white on blue.
    for (const QFont& font : {column.font(), column.titleFont()}) {
        QCOMPARE(font.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(font.pixelSize(), 12);
    }
    QCOMPARE(column.fontColor(), w.palette().color(QPalette::WindowText));
    QCOMPARE(column.titleAlignment(), Qt::AlignCenter);
    QCOMPARE(column.titleColor(), QColor(Qt::blue));
    QCOMPARE(column.titleFontColor(), QColor(Qt::white));
}

void TestLayout::gridTitlesPaintedBlue() {
    TFFormula02 w;
    w.show();
    // Section positions and painting are read after the window is exposed, when the grid has its
    // real size.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QHeaderView* titles = w.DBGForSai->horizontalHeader();
    const QImage image = titles->grab().toImage();
    // Along the title row's top edge: blue over the five columns' width, apart from lines.
    const int y = 2;
    const int x0 = titles->sectionViewportPosition(0);
    const int x1 = titles->sectionViewportPosition(4) + titles->sectionSize(4);
    QVERIFY(pixelsOfColor(image, y, x0, x1, QColor(Qt::blue)) > (x1 - x0) * 9 / 10);
    // The title text is white (light pixels on the blue), around the middle of the column.
    const int x = titles->sectionViewportPosition(1);
    int light = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int col = x; col < x + titles->sectionSize(1); ++col) {
            const QColor c = image.pixelColor(col, row);
            // Pure blue has no red or green, so only pixels close to white pass. The dimmer,
            // blended edges of the letters are left out.
            if (c.red() > 200 && c.green() > 200) {
                ++light;
                // The middle is x + 234, and each light pixel must lie less than 40 pixels from
                // it. Text aligned left would start near x and fail at once.
                QVERIFY(std::abs(col - (x + titles->sectionSize(1) / 2)) < 40); // centred
            }
        }
    // Without this count a header with no text at all would pass, as the loop would find nothing
    // to check.
    QVERIFY(light > 20);
}

void TestLayout::resizing() {
    TFFormula02 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect gridBefore = w.DBGForSai->geometry();
    const QPoint boxBefore = w.GroupBox3->pos();
    const QRect editBefore = w.DBEdit1->geometry();
    // The grid fills the inside of Panel6, whatever the panel's border takes, so it is compared
    // with the contents rectangle and not with fixed numbers.
    QCOMPARE(gridBefore, w.Panel6->contentsRect());

    w.resize(1000, 600);
    // The new size may arrive through the event loop, so the first comparison retries until the
    // panel has followed. The checks after it rely on that wait.
    QTRY_COMPARE(w.Panel1->geometry(), QRect(0, 0, 1000, 50));
    QCOMPARE(w.Panel6->geometry(), QRect(0, 50, 1000, 550));
    QCOMPARE(w.DBGForSai->geometry(), w.Panel6->contentsRect());
    // The grid takes up the whole difference: 1000 - 798 = 202 in width and 600 - 451 = 149 in
    // height. Panel1 grows only in width.
    QCOMPARE(w.DBGForSai->width(), gridBefore.width() + 202);
    QCOMPARE(w.DBGForSai->height(), gridBefore.height() + 149);
    // Controls in the top panel are not anchored to its right edge, so they stay where they were.
    QCOMPARE(w.GroupBox3->pos(), boxBefore);
    QCOMPARE(w.DBEdit1->geometry(), editBefore);

    // At 600 pixels the description box, which starts at x = 686, is outside the window. It must
    // still keep its place and size and not be squeezed in. Panel6 gets the remaining 300 - 50 =
    // 250 pixels of height.
    w.resize(600, 300);
    QTRY_COMPARE(w.Panel1->geometry(), QRect(0, 0, 600, 50));
    QCOMPARE(w.Panel6->geometry(), QRect(0, 50, 600, 250));
    QCOMPARE(w.DBEdit1->geometry(), editBefore);
}

void TestLayout::rightClickOpensTheMenu_data() {
    // The menu belongs to the window, so each row checks that a right click on a child reaches it.
    // The rows take in a panel, a group box, labels, a button, the navigator and the grid.
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"Panel1", "GroupBox3", "ETotal", "DBText1", "SBKVR", "DBNavigator9", "DBGForSai"})
        QTest::newRow(name) << name;
}

void TestLayout::rightClickOpensTheMenu() {
    QFETCH(QString, name);
    TFFormula02 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* control = controlsOf(w).value(name);
    // A scroll area receives mouse input on its viewport, so the event for the grid must be sent
    // there.
    if (auto* grid = qobject_cast<QAbstractScrollArea*>(control))
        control = grid->viewport();
    // The event is built by hand because a simulated right click from Qt Test does not produce a
    // context menu event. It needs the same point in local and in screen coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), control->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(control, &event);
    // The menu has to open without blocking, as this line is reached only after the event handler
    // returns. It is hidden afterwards so that no popup is open when the window is destroyed.
    QTRY_VERIFY(w.PopupMenu1->menu()->isVisible());
    w.PopupMenu1->menu()->hide();
}

// Supplies main() with the application object that must exist before any widget is created.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
