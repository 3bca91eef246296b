// The program's start order and the main window's keyboard, on real databases.

#include "WorkbenchFixture.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/Menus.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"
#include "report/FRel_Formulas2.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

using namespace plat;
using testsupport::DbKind;

namespace {

// The QVERIFY in here leaves only this helper, so after a failure the calling test goes on, though
// it is already marked as failed.
void writeSettings(const QString& dir, const QString& caminho) {
    QFile file(QDir(dir).filePath(QStringLiteral("Brivanta.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[BDados]\nTipo=Standard\nCaminho=%1\n").arg(caminho).toUtf8());
}

// Steps 1 to 3 of the program's start, in the current directory.
void createForms(Application& app) {
    // The flag is global and keeps its value between tests. It is cleared here so that finding it
    // true later proves that this start-up ran to its end.
    ConfirmarExclusao = false;
    // The form created first becomes the application's main form, as the tests check, so this
    // order matters.
    FFormula02 = app.createForm<TFFormula02>();
    FRel_Formulas2 = app.createForm<TFRel_Formulas2>();
}

// What the window shows once the message loop runs.
struct Shown {
    // The defaults of the flags and the row count are the opposite of, or impossible for, what the
    // tests expect. If the look at the window never ran, the tests would fail instead of passing
    // on untouched values.
    bool visible = false;
    bool reportVisible = true;
    int gridRows = -1;
    QStringList products;
    QString code, projeto, total, cost;
    bool gridFocused = false;
    bool datasetsClosedOnClose = false;
    bool loopEndedByClose = false;
};

// Step 4: runs the message loop, looks at the window, then closes it.
Shown runAndClose(Application& app) {
    Shown s;
    // A timer of zero fires only when the message loop is running, so the window is looked at in
    // the state the user would first see. Capturing by reference is fine because app.run() returns
    // before s goes out of scope.
    QTimer::singleShot(0, [&] {
        TFFormula02* w = FFormula02;
        s.visible = w->isVisible();
        s.reportVisible = FRel_Formulas2->isVisible();
        s.gridRows = w->DBGForSai->model()->rowCount();
        for (int row = 0; row < s.gridRows; ++row)
            s.products << w->DBGForSai->cellText(row, 0);
        s.code = w->DBText1->text();
        s.projeto = w->DBEdit1->text();
        s.total = w->ETotal->caption();
        s.cost = w->LCusto->caption();
        s.gridFocused = w->focusWidget() == w->DBGForSai;
        w->close();
        // Read after close(), since closing the window is what has to close the datasets.
        s.datasetsClosedOnClose =
            !w->TTransformacao.active() && !w->TFormulacao1.active() && !w->TFormulacao2.active();
        // Recorded before the fallback below, which ends the loop itself if closing did not. A
        // missing termination then shows as a failed check and not as a test that hangs.
        s.loopEndedByClose = app.terminated();
        if (!app.terminated())
            app.terminate();
    });
    app.run();
    return s;
}

// The program started on a database with two headers; the first has two output lines.
struct StartedProgram {
    explicit StartedProgram(DbKind kind) : db(kind) {
        // The P9 line has the mark "1" and a positive quantity, so it is an input line and must
        // appear neither in the grid nor in the totals. P9 is not in the catalogue.
        for (const QString& sql :
             {productSql("P1", "Algodão cru", 10.0), productSql("P2", "Botão", 1.5),
              headerSql("00001", "Camisa básica"), headerSql("00002", "Calça"), lineSql("00001", "P1", -2),
              lineSql("00001", "P2", -3), lineSql("00001", "P9", 1, "1")})
            db.exec(sql);
        // The program looks for its settings in the current directory, so this has to come after
        // the database is prepared and before the forms are created.
        cwd.emplace(db.dir());
        app.emplace(g_argc, g_argv);
        createForms(*app);
    }
    TFFormula02& w() { return *FFormula02; }

    // The order of the members matters. They are destroyed from last to first: the application
    // goes while its database still exists, and the current directory is restored before the
    // database. The dialog script is built before the application so that it catches messages
    // shown during start-up.
    testsupport::TestDatabase db;
    DialogScript dialogs;
    // Optional because both must be built in the constructor's body, after the SQL has run, and
    // not with the other members.
    std::optional<CurrentDir> cwd;
    std::optional<Application> app;
};

// Key and focus tests need the active window, because Qt gives keyboard focus only to widgets in
// it.
void showActive(TForm& form) {
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
    void unreachableDatabase();
    // The database kinds are rows of the two tests that need them, not global data, so the
    // keyboard tests run once, on SQLite.
    void realDatabase_data() { testsupport::addKindRows(); }
    void realDatabase();
    void missingFieldStopsStartUp_data() { testsupport::addKindRows(); }
    void missingFieldStopsStartUp();
    void f2RunsTheMenuItem_data();
    void f2RunsTheMenuItem();
    void gridKeysReachTheHandlerFirst();
    void tabOrder();
};

void TestStartup::applicationTitle_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("title");
    // An all lower-case name stays as it is, without a capital added.
    QTest::newRow("built") << "/opt/quindelmar/app/quindelmar"
                           << "quindelmar";
    // Backslashes have to be split on any platform, and capitals after the first letter become
    // small: QUINDELMAR gives Quindelmar.
    QTest::newRow("windows") << "C:\\Sistemas\\QUINDELMAR.EXE"
                             << "Quindelmar";
    // The name ends at the first point, not the last, so the numbers go along with the extension.
    QTest::newRow("points") << "/usr/bin/Quindelmar.3.23.exe"
                            << "Quindelmar";
}

void TestStartup::applicationTitle() {
    QFETCH(QString, executable);
    QFETCH(QString, title);
    QCOMPARE(titleFromExecutable(executable), title);
    QCOMPARE(plat::applicationTitle(), titleFromExecutable(QCoreApplication::applicationFilePath()));
}

void TestStartup::unreachableDatabase() {
    QTemporaryDir dir;
    // The path names a folder that is never created inside the temporary one, so the connection
    // fails on any machine.
    writeSettings(dir.path(), dir.filePath(QStringLiteral("missing")));
    CurrentDir cwd(dir.path());
    DialogScript dialogs;
    Application app(g_argc, g_argv);
    createForms(app);

    // One box and no more: a failed connection must not bring further errors from each dataset
    // that cannot open.
    QCOMPARE(dialogs.shown().size(), size_t(1));
    const ShownDialog& box = dialogs.shown().front();
    QCOMPARE(box.type, TMsgDlgType::Error);
    QCOMPARE(box.caption, plat::applicationTitle());
    QVERIFY(!box.text.isEmpty());
    // The failure does not stop the program; the main form still exists and can be shown and
    // closed.
    QCOMPARE(app.mainForm(), FFormula02);
    QVERIFY(!FFormula02->TTransformacao.active());
    // Start-up did not reach the step that sets the flag, so it keeps the value from createForms.
    QVERIFY(!ConfirmarExclusao);

    const Shown s = runAndClose(app);
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QVERIFY(s.visible);
    QVERIFY(!s.reportVisible);
    QCOMPARE(s.gridRows, 0);
    QCOMPARE(s.code, QString());
    QCOMPARE(s.projeto, QString());
    // A single space, not a formatted zero: the totals were never calculated.
    QCOMPARE(s.total, QStringLiteral(" "));
    QCOMPARE(s.cost, QStringLiteral(" "));
    QVERIFY(s.loopEndedByClose);
}

void TestStartup::realDatabase() {
    QFETCH(DbKind, kind);
    StartedProgram p(kind);
    QVERIFY2(p.dialogs.texts().isEmpty(), qPrintable(p.dialogs.texts().join('\n')));
    QCOMPARE(p.app->mainForm(), FFormula02);
    QVERIFY(FRel_Formulas2);
    // True only after a complete start-up, since createForms had cleared it.
    QVERIFY(ConfirmarExclusao);

    const Shown s = runAndClose(*p.app);
    QVERIFY(s.visible);
    QVERIFY(!s.reportVisible);
    QCOMPARE(s.code, QStringLiteral("00001"));
    QCOMPARE(s.projeto, QStringLiteral("Camisa básica"));
    QCOMPARE(s.gridRows, 2);
    // Compared as a set because the test does not fix the order of the lines in the grid.
    QCOMPARE(QSet<QString>(s.products.begin(), s.products.end()), (QSet<QString>{"P1", "P2"}));
    // Quantities 2 and 3 add up to 5, and the cost below is 2 * 10.00 + 3 * 1.50 = 24.50. The
    // stored quantities are negative but are shown as positive totals.
    QCOMPARE(s.total, formatNumber(QStringLiteral("%8.6n"), 5.0));
    QCOMPARE(s.cost, formatNumber(QStringLiteral("%8.2n"), 2 * 10.0 + 3 * 1.5));
    QVERIFY(s.gridFocused);
    QVERIFY(s.datasetsClosedOnClose);
    QVERIFY(s.loopEndedByClose);
    QVERIFY(p.dialogs.texts().isEmpty());
}

// The catalogue view declares Promocao although nothing reads it: without it the output
// lines cannot open, and start-up stops there.
void TestStartup::missingFieldStopsStartUp() {
    QFETCH(DbKind, kind);
    testsupport::TestDatabase db(kind);
    // Firebird drops a column without the word COLUMN, while the statement for the other databases
    // includes it.
    db.exec(db.dbms() == SqlDbms::Firebird ? QStringLiteral("ALTER TABLE Cad_Produtos DROP Promocao")
                                           : QStringLiteral("ALTER TABLE Cad_Produtos DROP COLUMN Promocao"));
    CurrentDir here(db.dir());
    ConfirmarExclusao = false;
    // The window is built without an Application, so that the exception from FormCreate reaches
    // this test directly.
    TFFormula02 window;
    try {
        window.FormCreate();
        QFAIL("started");
    } catch (const EDatabaseError& e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'Promocao' not found"));
    }
    // The headers open before the lines, so they are already active when the output lines fail;
    // the input lines are not tried after that.
    QVERIFY(window.TTransformacao.active());
    QVERIFY(!window.TFormulacao1.active());
    QVERIFY(!window.TFormulacao2.active());
    QVERIFY(!ConfirmarExclusao);
}

void TestStartup::f2RunsTheMenuItem_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("selectedColumn");
    // Three starting controls times two columns make six rows. Column 0 is the product column,
    // where F2 opens the finder; column 2 must only run the click.
    for (const char* focus : {"DBGForSai", "DBEdit1", "ELocalizar"})
        for (int column : {0, 2})
            QTest::addRow("%s, column %d", focus, column) << focus << column;
}

void TestStartup::f2RunsTheMenuItem() {
    QFETCH(QString, focus);
    QFETCH(int, selectedColumn);
    StartedProgram p(DbKind::SQLite);
    TFFormula02& w = p.w();
    showActive(w);
    w.DBGForSai->setSelectedIndex(selectedColumn);
    QWidget* target = focus == u"DBEdit1"      ? static_cast<QWidget*>(w.DBEdit1)
                      : focus == u"ELocalizar" ? static_cast<QWidget*>(w.ELocalizar)
                                               : static_cast<QWidget*>(w.DBGForSai);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);

    int clicks = 0;
    // The real handlers are kept and called from the counting ones, so the command still does its
    // work while being counted.
    const auto produtos1Click = w.Produtos1->onClick;
    w.Produtos1->onClick = [&] {
        ++clicks;
        produtos1Click();
    };
    int gridSawF2 = 0;
    const auto gridKeyDown = w.DBGForSai->onKeyDown;
    w.DBGForSai->onKeyDown = [&](int& key, Qt::KeyboardModifiers shift) {
        gridSawF2 += key == Qt::Key_F2;
        gridKeyDown(key, shift);
    };

    // On the product column the finder opens; closed without a choice it writes nothing.
    bool finderShown = false;
    // Registered before the key is sent, because the finder opens and closes within keyClick;
    // nothing after that call could close it.
    if (selectedColumn == 0)
        onFinderShown([&](TFProdutosQuindelmar& finder) {
            finderShown = true;
            finder.close();
        });
    QTest::keyClick(target, Qt::Key_F2);
    QCOMPARE(finderShown, selectedColumn == 0);
    // Exactly one click wherever the focus is: the menu shortcut takes the key, and the grid's own
    // handler must not see it as well.
    QCOMPARE(clicks, 1);
    QCOMPARE(gridSawF2, 0);
    // F2 is also the usual edit key of Qt's item views, so this makes sure that the grid did not
    // start editing.
    QVERIFY(!w.DBGForSai->editorMode());
    QCOMPARE(w.DBGForSai->selectedIndex(), selectedColumn);
    QCOMPARE(w.TFormulacao1.state(), TDataSetState::Browse);
    QCOMPARE(w.TTransformacao.state(), TDataSetState::Browse);
    // Waits for the focus, which may come back from the closed finder only after further events.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QVERIFY(p.dialogs.texts().isEmpty());
}

void TestStartup::gridKeysReachTheHandlerFirst() {
    StartedProgram p(DbKind::SQLite);
    TFFormula02& w = p.w();
    showActive(w);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DBGForSai));
    QCOMPARE(w.DBGForSai->selectedIndex(), 0);
    // Enter on the product column: the window's handler moves to the description.
    QTest::keyClick(w.DBGForSai, Qt::Key_Return);
    QCOMPARE(w.DBGForSai->selectedIndex(), 1);
}

void TestStartup::tabOrder() {
    StartedProgram p(DbKind::SQLite);
    TFFormula02& w = p.w();
    showActive(w);
    QWidget* grid = w.DBGForSai;
    QTRY_COMPARE(QApplication::focusWidget(), grid);

    // Tab: DBEdit1 -> ELocalizar -> grid; Shift+Tab: ELocalizar -> DBEdit1 -> grid.
    w.DBEdit1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DBEdit1));
    // Each key goes to whichever widget has the focus, so a step starts where the last one really
    // ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ELocalizar));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), grid);

    w.ELocalizar->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ELocalizar));
    // Qt reports Shift+Tab as the key Backtab with the Shift modifier, not as Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DBEdit1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Going back from DBEdit1 wraps round to the grid, which shows that the three controls form a
    // closed ring.
    QCOMPARE(QApplication::focusWidget(), grid);
    QVERIFY(p.dialogs.texts().isEmpty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
