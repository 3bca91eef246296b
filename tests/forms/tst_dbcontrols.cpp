// The data-aware text and edit box on real widgets (offscreen) over a real SQLite database.
#include "platform/data/Table.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WindowKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QtTest>

using namespace plat;
using testsupport::DbKind;
using testsupport::TestDatabase;

namespace {

// Drives two data-aware controls with simulated keys, pastes and focus changes, and compares what
// the box, the dataset and the database each hold. Text passes through three stages: it is pending
// in the edit box, reaches the field when focus leaves or the record is updated, and is stored by
// a post. Each test builds its own fixture, opens the table and, where keys are typed, gives the
// box focus first, because keys go to whichever widget has focus at that moment. Only the
// clipboard is shared between tests, so it is set before each paste.
void type(const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Two headers; a window with the code as text, the description box and a plain box.
struct Fixture {
    // Members are destroyed in reverse order: the window takes its controls down first, then the
    // source, the table and finally the database go. Keep this order so that nothing outlives what
    // it points to.
    TestDatabase db{DbKind::SQLite};
    TTable headers{QStringLiteral("TTransformacao")};
    TDataSource source{&headers};
    QWidget window;
    // The window owns these three widgets as their parent, so they are never deleted here.
    TDBText* code;
    TDBEdit* description;
    QLineEdit* other;

    // Leaves the table closed, so that a test can check the closed state or change the source
    // before opening. The index on the code makes '00001' (Camisa) the first row and '00002'
    // (Saia) the next.
    Fixture() {
        db.exec(
            QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('00001', 'Camisa')"));
        db.exec(
            QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('00002', 'Saia')"));
        headers.setTableName(QStringLiteral("Transformacao2"));
        headers.setIndexFieldNames(QStringLiteral("Transformacao"));
        headers.addField(QStringLiteral("Transformacao"), TFieldType::String, 5);
        headers.addField(QStringLiteral("Projeto"), TFieldType::String, 50);
        auto* layout = new QVBoxLayout(&window);
        code = new TDBText(&window);
        description = new TDBEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(code);
        layout->addWidget(description);
        layout->addWidget(other);
        code->setDataSource(&source);
        code->setDataField(QStringLiteral("Transformacao"));
        description->setDataSource(&source);
        description->setDataField(QStringLiteral("Projeto"));
    }
    // Focus set on an inactive window takes effect only once the window is active, hence the wait
    // before the check. A false result means typed keys would not reach the box.
    bool showWithFocusInEdit() {
        window.show();
        description->setFocus();
        return QTest::qWaitForWindowActive(&window) && QApplication::focusWidget() == description;
    }
    QString storedProject(const char* key) {
        QSqlQuery q(db.raw());
        q.prepare(QStringLiteral("SELECT Projeto FROM Transformacao2 WHERE Transformacao = ?"));
        q.addBindValue(QLatin1String(key));
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // The current row's value as the dataset holds it, including a change written to the field but
    // not posted.
    QString project() const { return headers.fieldByName(QStringLiteral("Projeto")).asString(); }
};

} // namespace

class TestDBControls : public QObject {
    Q_OBJECT

private slots:
    // The box holds at most the field's size in characters, counted as the field counts
    // them: an emoji (two UTF-16 units) is taken whole as the 50th character and refused
    // whole as the 51st, typed or pasted; what is stored is valid text.
    void textIsLimitedAtWholeCharacters() {
        Fixture f;
        f.headers.open();
        QVERIFY(f.showWithFocusInEdit());
        const QString emoji = QStringLiteral("\U0001F600");
        const QString letters49 = QString(49, u'a');
        f.description->selectAll();
        // 49 letters and one emoji make 50 characters but 51 UTF-16 units, so a limit counted in
        // units would refuse the first emoji. The second emoji and the "b" find the box full.
        testsupport::sendKeys(f.description, letters49 + emoji + emoji + "b");
        QCOMPARE(f.description->text(), letters49 + emoji);
        f.description->selectAll();
        // 48 letters and "b" leave room for one character, so the paste below keeps the emoji and
        // drops "cd".
        testsupport::sendKeys(f.description, "{Backspace}" + letters49.left(48) + "b");
        QApplication::clipboard()->setText(emoji + "cd");
        f.description->paste(); // as the box's own menu does
        QCOMPARE(f.description->text(), letters49.left(48) + "b" + emoji);
        // Moves the box's text into the field without a focus change; the post then stores it.
        f.description->updateRecord();
        f.headers.post();
        QCOMPARE(f.storedProject("00001"), letters49.left(48) + "b" + emoji);
    }

    void textFollowsTheCurrentRow() {
        Fixture f;
        QCOMPARE(f.code->text(), QString());
        f.headers.open();
        QCOMPARE(f.code->text(), QStringLiteral("00001"));
        f.headers.next();
        QCOMPARE(f.code->text(), QStringLiteral("00002"));
        // The new row has no code yet, so the text must go blank rather than keep "00002".
        f.headers.insert();
        QCOMPARE(f.code->text(), QString());
        f.headers.cancel();
        f.headers.close();
        QCOMPARE(f.code->text(), QString());

        f.code->setColor(Qt::blue);
        QCOMPARE(f.code->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }

    void editFollowsTheRowAndIsCutToTheFieldSize() {
        Fixture f;
        f.headers.open();
        QCOMPARE(f.description->text(), QStringLiteral("Camisa"));
        f.description->setText(QString(60, u'x')); // limited to the field's 50 characters
        QCOMPARE(f.description->text(), QString(50, u'x'));
        f.headers.next();
        QCOMPARE(f.description->text(), QStringLiteral("Saia"));
    }

    void typingEditsAndFocusOutWrites() {
        Fixture f;
        f.headers.open();
        QVERIFY(f.showWithFocusInEdit());
        // Puts the cursor at the end with nothing selected, so the typed text is appended to
        // "Camisa" instead of replacing it.
        f.description->end(false);
        type(QStringLiteral(" azul"));
        QCOMPARE(f.headers.state(), TDataSetState::Edit);
        QCOMPARE(f.project(), QStringLiteral("Camisa")); // still in the box
        f.other->setFocus();
        QCOMPARE(f.project(), QStringLiteral("Camisa azul"));
        QCOMPARE(f.headers.state(), TDataSetState::Edit); // written, not stored
        QCOMPARE(f.storedProject("00001"), QStringLiteral("Camisa"));
        f.headers.post();
        QCOMPARE(f.storedProject("00001"), QStringLiteral("Camisa azul"));
    }

    void postWritesThePendingText() {
        Fixture f;
        f.headers.open();
        QVERIFY(f.showWithFocusInEdit());
        // With everything selected, the first typed letter replaces the old text.
        f.description->selectAll();
        type(QStringLiteral("Vestido"));
        QVERIFY(f.description->modified());
        f.headers.post(); // the focus never left the box
        QCOMPARE(f.storedProject("00001"), QStringLiteral("Vestido"));
        // The post must also clear the pending mark, or the old text would still count as unsaved
        // when the row changes.
        QVERIFY(!f.description->modified());
        f.headers.next();
        QCOMPARE(f.description->text(), QStringLiteral("Saia"));
    }

    void escapeBringsTheFieldTextBack() {
        Fixture f;
        f.headers.open();
        QVERIFY(f.showWithFocusInEdit());
        type(QStringLiteral("x"));
        QTest::keyClick(f.description, Qt::Key_Escape);
        QCOMPARE(f.description->text(), QStringLiteral("Camisa"));
        // Losing focus writes pending text, so this proves that Escape dropped the "x" and did not
        // merely hide it.
        f.other->setFocus();
        QCOMPARE(f.project(), QStringLiteral("Camisa"));
    }

    void typingIsRefusedWhenTheDatasetCannotEdit() {
        Fixture f;
        // With auto-edit off, a keystroke may not move the dataset from Browse to Edit, so the box
        // has to refuse the change itself.
        f.source.setAutoEdit(false);
        f.headers.open();
        QVERIFY(f.showWithFocusInEdit());
        type(QStringLiteral("x"));
        // Deleting is tried as well as inserting, since both would alter the text.
        QTest::keyClick(f.description, Qt::Key_Backspace);
        QCOMPARE(f.description->text(), QStringLiteral("Camisa"));
        QCOMPARE(f.headers.state(), TDataSetState::Browse);
        // A paste that comes by no key (the edit menu's) is undone too.
        QApplication::clipboard()->setText(QStringLiteral("y"));
        f.description->paste();
        QCOMPARE(f.description->text(), QStringLiteral("Camisa"));
        QCOMPARE(f.headers.state(), TDataSetState::Browse);
    }
};

// Creates the application object that widgets need and runs the private slots as tests. The moc
// include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDBControls)
#include "tst_dbcontrols.moc"
