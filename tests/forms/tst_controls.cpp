/*
 * Checks forms, edit boxes, labels, speed buttons and popup menus by sending them key, mouse and
 * context-menu events and reading back texts, geometry, focus and even painted pixels. The
 * short-cut and right-click tests share the Window fixture, whose counters tell which menu took a
 * key, while KeySpy tells whether the focused widget got it. Tests that depend on the keyboard
 * focus first wait for an active window, because a widget has the focus only there. Functions
 * ending in _data fill the table for the test of the same name, which then runs once per row.
 */
#include "platform/forms/Controls.h"
#include "platform/forms/Menus.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"
#include "tests/support/WindowKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

using namespace plat;

namespace {

// Counts the key presses (modifier keys aside) that reach a widget's own event handling.
class KeySpy : public QObject {
public:
    // The watched widget becomes the parent, although the tests keep the spy on the stack.
    // Declared after the window, the spy is destroyed first and leaves its parent's list of
    // children, so it is not deleted twice.
    explicit KeySpy(QWidget* w) : QObject(w) { w->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // A filter sees the key before the widget's own handler does. A key taken earlier as a
        // short-cut does not arrive here as a key press.
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // A simulated Ctrl+F first presses Control by itself; counting that press would make a
            // consumed short-cut look as if it had reached the widget.
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt)
                ++presses;
        }
        // Passes the event on, so that watching does not change what the widget does.
        return false;
    }
};

// A form like the main window: an edit box in a group box on a top panel, a second panel
// with its own F2 menu, and an item view (with its own menu) filling the rest.
struct Window {
    // The widgets below are its descendants and are freed with it, so the fixture needs no
    // destructor. The menu handlers capture the fixture's address, so it has to stay where it was
    // built.
    TForm form;
    TPanel* top;
    TGroupBox* box;
    TEdit* edit;
    TLabel* label;
    TPanel* side;
    TEdit* sideEdit;
    QTableWidget* table;
    TPopupMenu* formMenu;
    TPopupMenu* sideMenu;
    TPopupMenu* tableMenu;
    // The first two count the same key, F2, on two different menus, so a test can tell which of
    // them answered.
    int formF2 = 0, sideF2 = 0, tableCtrlF = 0;

    Window() {
        form.setClientSize(400, 300);
        top = new TPanel(&form);
        top->resize(400, 50);
        setAlign(top, TAlign::Top);
        box = new TGroupBox(QStringLiteral("Localização"), top);
        box->setGeometry(5, 1, 95, 45);
        edit = new TEdit(box);
        edit->setGeometry(8, 16, 79, 23);
        label = new TLabel(QStringLiteral("Descrição"), top);
        label->move(120, 6);
        side = new TPanel(top);
        side->setGeometry(200, 1, 150, 45);
        sideEdit = new TEdit(side);
        sideEdit->setGeometry(4, 4, 100, 23);
        table = new QTableWidget(3, 2, &form);
        setAlign(table, TAlign::Client);
        // F2 is the view's own edit key with this trigger. A short-cut that slipped past the menus
        // would open a cell editor, which the tests look for.
        table->setEditTriggers(QAbstractItemView::EditKeyPressed);
        // Cells of a new table hold no items, and item(0, 0) would be null where the tests open an
        // editor on it.
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                table->setItem(r, c, new QTableWidgetItem);

        formMenu = new TPopupMenu(&form);
        formMenu->addItem(QStringLiteral("Produtos"), QKeySequence(Qt::Key_F2))->onClick = [this] {
            ++formF2;
        };
        setPopupMenu(&form, formMenu);
        // Uses the same key as the form's menu on purpose of the routing test: from inside the
        // side panel, this menu has to win.
        sideMenu = new TPopupMenu(side);
        sideMenu->addItem(QStringLiteral("Outro"), QKeySequence(Qt::Key_F2))->onClick = [this] { ++sideF2; };
        setPopupMenu(side, sideMenu);
        tableMenu = new TPopupMenu(table);
        tableMenu->addItem(QStringLiteral("Foto do produto"), QKeySequence(Qt::CTRL | Qt::Key_F))->onClick =
            [this] { ++tableCtrlF; };
        // Has no click handler: its short-cut must be consumed although nothing happens.
        tableMenu->addItem(QStringLiteral("Produtos Similares"), QKeySequence(Qt::CTRL | Qt::Key_S));
        setPopupMenu(table, tableMenu);
    }

    // Showing a window does not activate it at once; until it is active, setFocus gives no widget
    // the real keyboard focus. Callers check the result before they send keys.
    bool showActive() {
        form.show();
        return QTest::qWaitForWindowActive(&form);
    }
};

enum Focus { InEdit, InSideEdit, InTable, InCellEditor };

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private slots:
    // The rows describe a search from the focused control outwards through its parents. F2 in the
    // side edit box meets the side panel's menu before the form's, giving 0 and 1; F2 in the other
    // edit box finds none on the group box or top panel and reaches the form, giving 1 and 0. The
    // grid is no parent of the edit box, so Ctrl+F typed there matches nothing and goes to the
    // box.
    void shortCutRouting_data() {
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("formF2");
        QTest::addColumn<int>("sideF2");
        QTest::addColumn<int>("tableCtrlF");
        QTest::addColumn<bool>("reachesControl");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        // After the focus, key and modifiers come the expected counts of the form's F2, the side
        // panel's F2 and the grid's Ctrl+F, then whether the control itself sees the key.
        QTest::newRow("F2 in edit box") << int(InEdit) << int(Qt::Key_F2) << none << 1 << 0 << 0 << false;
        QTest::newRow("F2 in grid") << int(InTable) << int(Qt::Key_F2) << none << 1 << 0 << 0 << false;
        QTest::newRow("F2 in cell editor")
            << int(InCellEditor) << int(Qt::Key_F2) << none << 1 << 0 << 0 << false;
        QTest::newRow("F2 nearer menu first")
            << int(InSideEdit) << int(Qt::Key_F2) << none << 0 << 1 << 0 << false;
        QTest::newRow("Ctrl+F in grid") << int(InTable) << int(Qt::Key_F) << ctrl << 0 << 0 << 1 << false;
        QTest::newRow("Ctrl+F in cell editor")
            << int(InCellEditor) << int(Qt::Key_F) << ctrl << 0 << 0 << 1 << false;
        QTest::newRow("Ctrl+S does nothing, consumed")
            << int(InTable) << int(Qt::Key_S) << ctrl << 0 << 0 << 0 << false;
        QTest::newRow("Ctrl+F outside the grid")
            << int(InEdit) << int(Qt::Key_F) << ctrl << 0 << 0 << 0 << true;
        QTest::newRow("plain key") << int(InEdit) << int(Qt::Key_X) << none << 0 << 0 << 0 << true;
    }
    void shortCutRouting() {
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        QVERIFY(w.showActive());
        QWidget* target = nullptr;
        switch (focus) {
        case InEdit:
            target = w.edit;
            break;
        case InSideEdit:
            target = w.sideEdit;
            break;
        case InTable:
            target = w.table;
            break;
        case InCellEditor:
            w.table->setCurrentCell(0, 0);
            w.table->editItem(w.table->item(0, 0));
            // The view creates the editor itself and gives it the focus, so it is picked up from
            // there. The two checks make sure that it is a line edit inside the grid and not some
            // other focused widget.
            target = QApplication::focusWidget();
            QVERIFY(qobject_cast<QLineEdit*>(target));
            QVERIFY(w.table->viewport()->isAncestorOf(target));
            break;
        }
        target->setFocus();
        QVERIFY(target->hasFocus());
        // Installed after the focus is set and right before the key is sent, so that it counts
        // this key alone.
        KeySpy spy(target);

        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QTEST(w.formF2, "formF2");
        QTEST(w.sideF2, "sideF2");
        QTEST(w.tableCtrlF, "tableCtrlF");
        QFETCH(bool, reachesControl);
        QCOMPARE(spy.presses > 0, reachesControl);
        if (focus == InTable) { // F2 did not open the cell editor
            QCOMPARE(QApplication::focusWidget(), w.table);
            QVERIFY(w.table->viewport()->findChildren<QLineEdit*>().isEmpty());
        }
    }

    // Keys as the window system delivers them, one event address for all: a short-cut typed
    // after keys that went to a cell editor is not taken for one of them.
    void shortCutAfterKeysInACellEditor() {
        Window w;
        QVERIFY(w.showActive());
        w.table->setCurrentCell(0, 0);
        w.table->editItem(w.table->item(0, 0));
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        // Esc closes the editor and hands the focus back to the grid, so the following F2 starts
        // from another widget than the keys before it.
        testsupport::sendKeys(&w.form, QStringLiteral("ab{Esc}"));
        QCOMPARE(QApplication::focusWidget(), w.table);
        testsupport::sendKeys(&w.form, QStringLiteral("{F2}"));
        QCOMPARE(w.formF2, 1);
        QCOMPARE(QApplication::focusWidget(), w.table); // F2 did not open the cell editor
    }

    void itemThatAbortsStillConsumesTheKey() {
        Window w;
        // Replaces the fixture's handler. The abort has to be caught before it leaves Qt's event
        // delivery, and the key still counts as handled.
        w.formMenu->items().front()->onClick = [] { throw EAbort(); };
        QVERIFY(w.showActive());
        w.edit->setFocus();
        KeySpy spy(w.edit);
        QTest::keyClick(w.edit, Qt::Key_F2);
        QCOMPARE(spy.presses, 0);
    }

    void keyPreview() {
        Window w;
        QStringList seen;
        w.form.setKeyPreview(true);
        // The form sees the key before the focused box and gets it by reference: setting it to 0
        // keeps it from the box. That is why "A" is in the list of seen keys but missing from the
        // text.
        w.form.onKeyDown = [&](int& key, Qt::KeyboardModifiers) {
            seen << QKeySequence(key).toString();
            if (key == Qt::Key_A)
                key = 0;
        };
        QVERIFY(w.showActive());
        w.edit->setFocus();
        QTest::keyClick(w.edit, Qt::Key_A);
        QTest::keyClick(w.edit, Qt::Key_B);
        QTest::keyClick(w.edit, Qt::Key_F5); // unhandled by the box: travels to the form
        QCOMPARE(w.edit->text(), QStringLiteral("b"));
        // F5 is listed once, although it passes the form twice: first as a preview, then on its
        // way up from the box that did not use it.
        QCOMPARE(seen, (QStringList{"A", "B", "F5"}));
    }

    // The numbers are the cases of the switch in the test. The label and the group box have no
    // menu of their own and fall back to the form's; over an edit box or a cell editor neither of
    // the two menus may open.
    void rightClick_data() {
        QTest::addColumn<int>("where");
        QTest::addColumn<bool>("formMenu");
        QTest::addColumn<bool>("tableMenu");
        QTest::newRow("label") << 0 << true << false;
        QTest::newRow("group box") << 1 << true << false;
        QTest::newRow("edit box") << 2 << false << false;
        QTest::newRow("grid") << 3 << false << true;
        QTest::newRow("cell editor") << 4 << false << false;
    }
    void rightClick() {
        QFETCH(int, where);
        Window w;
        QVERIFY(w.showActive());
        QWidget* target = nullptr;
        switch (where) {
        case 0:
            target = w.label;
            break;
        case 1:
            target = w.box;
            break;
        case 2:
            target = w.edit;
            break;
        case 3:
            // An item view gets its mouse and context-menu events on its viewport, while the menu
            // is set on the table around it. The menu has to be found from the inner widget.
            target = w.table->viewport();
            break;
        case 4:
            w.table->editItem(w.table->item(0, 0));
            target = QApplication::focusWidget();
            break;
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
        // Read as soon as the event has been delivered, so the menu must open without waiting
        // there for its own closing.
        QTEST(w.formMenu->menu()->isVisible(), "formMenu");
        QTEST(w.tableMenu->menu()->isVisible(), "tableMenu");
        // An open popup holds the mouse and keyboard; hiding it and letting the events run keeps
        // it from disturbing the next row.
        w.formMenu->menu()->hide();
        w.tableMenu->menu()->hide();
        QApplication::processEvents();
    }

    void speedButton() {
        TForm form;
        auto* button = new TSpeedButton(&form);
        button->setGeometry(207, 16, 22, 23);
        QPixmap glyph(16, 16);
        // A strong colour, so that a greyed picture for the disabled state differs from the normal
        // one in the comparison below.
        glyph.fill(Qt::red);
        button->setGlyph(glyph);
        button->setToolTip(QStringLiteral("Filtrar CAR por vencimento"));
        int clicks = 0;
        button->onClick = [&] { ++clicks; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QVERIFY(button->autoRaise());
        QVERIFY(button->text().isEmpty());
        // Without a focus policy a click leaves the focus in the control where the user was
        // typing.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        const QImage normal = button->icon().pixmap(16, QIcon::Normal).toImage();
        const QImage disabled = button->icon().pixmap(16, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        QVERIFY(normal != disabled);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);

        // The hint shows although the button is disabled.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        // Sent by hand, in place of a mouse resting over the button.
        QApplication::sendEvent(button, &help);
        // Waits, because the hint need not be visible the moment the event returns.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Filtrar CAR por vencimento"));
        // The tool tip is shared by the whole program and would otherwise stay up for later tests.
        QToolTip::hideText();
    }

    void label_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("alignment");
        QTest::newRow("totals") << "Times New Roman" << 20 << int(Qt::AlignRight | Qt::AlignTop);
        QTest::newRow("caption") << "Times New Roman" << 13 << int(Qt::AlignLeft | Qt::AlignTop);
        QTest::newRow("form font") << "MS Sans Serif" << 13 << int(Qt::AlignLeft | Qt::AlignTop);
    }
    void label() {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(int, alignment);
        TForm form;
        auto* l = new TLabel(QStringLiteral(" "), &form);
        l->setAutoSize(false);
        l->setGeometry(2, 15, 100, 22);
        l->setFont(pixelFont(family, pixels));
        l->setAlignment(Qt::Alignment(alignment));
        l->setWordWrap(true);
        setFontColor(l, Qt::blue);
        l->setToolTip(QStringLiteral("Total da venda/devolução"));
        // Set last, so that the geometry check below proves that a new caption does not resize a
        // label whose automatic size is off.
        l->setCaption(QStringLiteral("1.234,50"));

        QCOMPARE(l->geometry(), QRect(2, 15, 100, 22));
        QCOMPARE(l->font().family(), family);
        // The font itself only repeats what was asked for; QFontInfo reports the size of the font
        // really used, which may be a substitute.
        QCOMPARE(QFontInfo(l->font()).pixelSize(), pixels);
        QCOMPARE(int(l->alignment()), alignment);
        QVERIFY(l->wordWrap());
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(l->text(), QStringLiteral("1.234,50"));
    }

    // Word wrap breaks only at blanks: a total stays whole on one line, right-aligned, under
    // either kind of separators, and every character of it is painted (a line wider than
    // the label is condensed to its width). The painting itself is checked: within each
    // line's band the ink ends at the right edge and reaches back over the line's width;
    // changing the first digit of a total changes what is painted.
    void labelWrapsOnlyAtBlanks_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("lines");
        const FormatSettings comma{QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")};
        const FormatSettings point{QLatin1Char(','), QLatin1Char('.'), QStringLiteral("$")};
        // Two sets of separators, two formats and five values give 20 rows, and each expects its
        // whole text as one line.
        for (const auto& [name, settings] : {std::pair{"comma", comma}, std::pair{"point", point}})
            for (const char* format : {"%8.6n", "%8.2n"})
                for (const double value : {22.0, 1234.5, 1234500.0, 999999999.99, -999999999.99}) {
                    const QString text = formatNumber(QLatin1String(format), value, settings);
                    QTest::addRow("%s %s %s", name, format, qPrintable(text)) << text << QStringList{text};
                }
        // The slash is no place to break, so the second word stays whole.
        QTest::newRow("words") << "Total da venda/devolução" << QStringList{"Total da", "venda/devolução"};
        QTest::newRow("line break") << "1,00\n2,00" << QStringList{"1,00", "2,00"};
        // Blanks at the break belong to neither line, however many there are.
        QTest::newRow("blanks at the break") << "Quantidade   saída" << QStringList{"Quantidade", "saída"};
    }
    void labelWrapsOnlyAtBlanks() {
        QFETCH(QString, caption);
        QFETCH(QStringList, lines);
        TForm form;
        auto* l = new TLabel(QString(), &form);
        l->setAutoSize(false);
        // Gives 22 pixels to a line: two expected lines make the label 44 high.
        l->setGeometry(2, 15, 100, 22 * int(lines.size()));
        l->setFont(pixelFont(QStringLiteral("Times New Roman"), 20));
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setWordWrap(true);
        // Also changes the label's caption, so what lines() returns belongs to the text painted
        // last. The image starts white and the background is left out, which makes every pixel
        // that is not white part of the text.
        const auto painted = [l](const QString& text) {
            l->setCaption(text);
            QImage image(l->size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            l->render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // the text alone
            return image;
        };
        const QImage image = painted(caption);
        // Has to come before the other caption is painted further down.
        QCOMPARE(l->lines(), lines);

        const QFontMetrics metrics(l->font());
        for (int i = 0; i < lines.size(); ++i) {
            // The two start beyond opposite edges, so the first inked pixel replaces both.
            int left = image.width();
            int right = -1;
            for (int y = i * metrics.height(); y < (i + 1) * metrics.height() && y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            // A text 60 pixels wide should start at 100 - 60 = 40. One of 130 would give -30, so 0
            // is used: it is condensed and fills the label. Blanks at the ends leave no ink and
            // are not measured.
            const int expectedLeft = std::max(0, 100 - metrics.horizontalAdvance(lines[i].trimmed()));
            // The last character may keep some space on its right, so the ink may end up to one
            // character's width before pixel 99.
            QVERIFY2(right >= 100 - 1 - metrics.maxWidth() && right < 100,
                     qPrintable(QString::number(right)));
            // Three pixels allow for the space beside the first character and for smoothed edges.
            QVERIFY2(std::abs(left - expectedLeft) <= 3,
                     qPrintable(QStringLiteral("%1 ~ %2").arg(left).arg(expectedLeft)));
        }
        // "1.234,50" becomes "7.234,50", and a leading 2 becomes 1. If the first digit were cut
        // off, both images would be equal. Captions of words alone have no digit and skip this.
        const qsizetype firstDigit = caption.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
        if (firstDigit >= 0) {
            QString other = caption;
            other[firstDigit] = caption[firstDigit] == u'1' ? u'7' : u'1';
            QVERIFY(painted(other) != image);
        }
    }

    void labelSizedToItsText() {
        TForm form;
        auto* l = new TLabel(QStringLiteral("Cod. barras"), &form);
        l->move(312, 0);
        const QSize small = l->size();
        // Automatic size is on from the start, so the label already fits its text before a caption
        // is set.
        QCOMPARE(small, l->sizeHint());
        l->setCaption(QStringLiteral("Fornecedor / Fabricante"));
        QVERIFY(l->width() > small.width());
        // The label grows to the right and keeps its upper left corner.
        QCOMPARE(l->pos(), QPoint(312, 0));
    }

    void editChangeEvent() {
        TForm form;
        auto* e = new TEdit(&form);
        QStringList texts;
        // Records the text at the time of the event, so the list shows both how often it fires and
        // that the new text is already in place. Typing "0a" gives two entries; setText, clear and
        // paste give one each, the cleared text being "".
        e->onChange = [&] { texts << e->text(); };
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("0a"));
        e->setText(QStringLiteral("00001"));
        e->clear();
        QApplication::clipboard()->setText(QStringLiteral("12"));
        e->paste();
        QCOMPARE(texts, (QStringList{"0", "0a", "00001", "", "12"}));

        e->setReadOnly(true);
        QTest::keyClicks(e, QStringLiteral("x"));
        QCOMPARE(e->text(), QStringLiteral("12"));
        e->setTabStop(false);
        // Without a tab stop the box can still be entered with the mouse.
        QCOMPARE(e->focusPolicy(), Qt::ClickFocus);
    }

    // Enter and typed characters reach the key-press handler first: 0 swallows the key,
    // another character is typed instead, a failing handler swallows it too.
    void editKeyPress() {
        TForm form;
        auto* e = new TEdit(&form);
        QList<QChar> seen;
        // The handler may change the character it is given. Typing "1xa!2" keeps 1, drops x, turns
        // a into b, loses ! to the abort and keeps 2, which leaves "1b2".
        e->onKeyPress = [&](QChar& key) {
            seen << key;
            if (key == QChar(13) || key == u'x')
                key = QChar(0);
            else if (key == u'a')
                key = u'b';
            else if (key == u'!')
                throw EAbort();
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("1xa!2"));
        // Built by hand so that its accepted flag can be read afterwards. An accepted Enter stops
        // here and does not travel on to the parent.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(e, &enter);
        QVERIFY(enter.isAccepted());
        QTest::keyClick(e, Qt::Key_Left);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier); // no character: not seen
        QCOMPARE(seen, (QList<QChar>{u'1', u'x', u'a', u'!', u'2', QChar(13)}));
        QCOMPARE(e->text(), QStringLiteral("1b2"));
        // Without a handler Enter goes on to the parent, as a line edit does.
        e->onKeyPress = nullptr;
        QKeyEvent passed(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(e, &passed);
        QVERIFY(!passed.isAccepted());
    }

    void editChangeErrorIsContained() {
        TForm form;
        auto* e = new TEdit(&form);
        e->onChange = [] { throw EAbort(); };
        // The change event runs inside this call, so an error that got out would end the test
        // here.
        e->setText(QStringLiteral("x")); // must not throw out of Qt's signal
        QCOMPARE(e->text(), QStringLiteral("x"));
    }

    void formLayout() {
        TForm form;
        form.setCaption(QStringLiteral("Quindelmar      v 3.23"));
        form.setClientSize(798, 451);
        auto* top = new TPanel(&form);
        // The width of 10 is overruled by the alignment, which stretches the panel to 798; the
        // height of 50 is kept.
        top->resize(10, 50);
        setAlign(top, TAlign::Top);
        auto* rest = new TPanel(&form);
        setAlign(rest, TAlign::Client);
        auto* grid = new QTableWidget(rest);
        setAlign(grid, TAlign::Client);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // The run of blanks in the caption must survive unchanged.
        QCOMPARE(form.windowTitle(), QStringLiteral("Quindelmar      v 3.23"));
        QCOMPARE(form.size(), QSize(798, 451));
        QCOMPARE(form.font().pixelSize(), 13);
        QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
        const QPoint screenCentre = form.screen()->availableGeometry().center();
        // Leaves room for rounding when sizes are halved to find the centres.
        QVERIFY((form.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
        QCOMPARE(top->geometry(), QRect(0, 0, 798, 50));
        // The client panel gets what the top one leaves: 451 - 50 = 401 rows, and 450 after the
        // form has grown to 500.
        QCOMPARE(rest->geometry(), QRect(0, 50, 798, 401));
        // Alignment inside a panel fills the area within its frame and not the whole panel.
        QCOMPARE(grid->geometry(), rest->contentsRect());
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        form.setMinimizeMaximize(false);
        QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        // Qt hides a window when its flags change, so it is shown again before the layout is
        // checked at the new size.
        form.show();

        form.resize(900, 500);
        QCOMPARE(top->geometry(), QRect(0, 0, 900, 50));
        QCOMPARE(rest->geometry(), QRect(0, 50, 900, 450));
        QCOMPARE(grid->geometry(), rest->contentsRect());
    }

    void closeActions_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("exists");
        QTest::newRow("hide") << int(TCloseAction::Hide) << false << true;
        QTest::newRow("free") << int(TCloseAction::Free) << false << false;
        // -1 is no close action; it makes the handler throw, and the form then stays open.
        QTest::newRow("handler aborts") << -1 << true << true;
    }
    void closeActions() {
        QFETCH(int, action);
        // Made with new because the free action deletes it; in the other rows the test deletes it
        // at the end.
        QPointer<TForm> form = new TForm;
        int shows = 0;
        form->onShow = [&] { ++shows; };
        form->onClose = [action](TCloseAction& a) {
            if (action < 0)
                throw EAbort();
            a = TCloseAction(action);
        };
        form->show();
        QCOMPARE(shows, 1);
        form->close();
        // The loop is not running here, so a deferred deletion has to be carried out by hand
        // before the pointer is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTEST(!form.isNull(), "exists");
        if (form) {
            QTEST(form->isVisible(), "visible");
            // Showing a visible form does nothing, so it is hidden first. That way the show event
            // fires a second time in the row where the close was aborted as well.
            form->hide();
            form->show();
            QCOMPARE(shows, 2);
            delete form;
        }
    }

    // The outer size is the client area in the designed frame and caption.
    void outerSize() {
        TForm form;
        form.setOuterSize(1013, 635);
        // The frame takes 8 pixels of the width and 27 of the height: 1013 - 8 = 1005 and 635 - 27
        // = 608. Setting the width alone later gives 963 - 8 = 955 and leaves the height.
        QCOMPARE(form.size(), QSize(1005, 608));
        QCOMPARE(form.outerWidth(), 1013);
        form.setOuterWidth(963);
        QCOMPARE(form.size(), QSize(955, 608));
    }

    // The window that was active has the focus again when the modal one closes.
    void showModalGivesTheFocusBack() {
        TForm main;
        auto* box = new TEdit(&main);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        box->setFocus();
        TForm finder;
        // showModal blocks until the form closes, so the close is arranged from the show event.
        // The 50 milliseconds leave the finder time to become the active window first.
        finder.onShow = [&] { QTimer::singleShot(50, &finder, [&] { finder.close(); }); };
        finder.showModal();
        // Activation comes back from the window system with a delay, so this is retried, and the
        // focus is read only after it has succeeded.
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QCOMPARE(QApplication::focusWidget(), box);
    }

    void showModalReturnsCancelOnClose() {
        TForm main;
        main.show();
        TForm finder;
        bool modalWhileShown = false;
        finder.onShow = [&] {
            QTimer::singleShot(0, &finder, [&] {
                // Taken while the form is open, as the modal state is gone again once showModal
                // has returned.
                modalWhileShown = finder.isModal() && QApplication::activeModalWidget() == &finder;
                finder.close();
            });
        };
        QCOMPARE(finder.showModal(), TModalResult::Cancel);
        QVERIFY(modalWhileShown);
        QVERIFY(!finder.isVisible());
        QVERIFY(!finder.isModal());
    }

    // A closed form stays, hidden, without its window and the window's image buffer (a
    // window of the finder's size holds 2.5 MB); shown again it has them again.
    void closedModalFormLetsItsWindowGo() {
        TForm main;
        main.show();
        TForm finder;
        finder.resize(1005, 600);
        auto* box = new TEdit(&finder);
        int shown = 0;
        finder.onShow = [&] {
            ++shown;
            QTimer::singleShot(0, &finder, [&] {
                QVERIFY(finder.windowHandle() && finder.backingStore());
                finder.close();
            });
        };
        // The second pass shows that a form which let its window go gets a new one, and that the
        // show event fires for each use.
        for (int use = 1; use <= 2; ++use) {
            finder.showModal();
            QCOMPARE(shown, use);
            QVERIFY(!finder.isVisible());
            QVERIFY(!finder.windowHandle());
            QVERIFY(!finder.backingStore());
        }
        // The controls belong to the form and not to its window, so they keep working while there
        // is none.
        box->setText(QStringLiteral("still there"));
        QCOMPARE(box->text(), QStringLiteral("still there"));
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
