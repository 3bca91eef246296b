// The navigator on real widgets (offscreen) over a real SQLite database.
#include "platform/data/Table.h"
#include "platform/forms/DBNavigator.h"
#include "platform/forms/Dialogs.h"
#include "platform/text/Exceptions.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace plat;
using testsupport::DbKind;
using testsupport::TestDatabase;

namespace {

// enabledButtons() walks this array to build its string, so the order here fixes which character
// of the nine-character expectations stands for which button. Reordering it breaks those strings
// even when the navigator is right.
constexpr TNavigateBtn AllButtons[] = {TNavigateBtn::First, TNavigateBtn::Prior,  TNavigateBtn::Next,
                                       TNavigateBtn::Last,  TNavigateBtn::Insert, TNavigateBtn::Delete,
                                       TNavigateBtn::Edit,  TNavigateBtn::Post,   TNavigateBtn::Cancel};

// Members are built top to bottom and destroyed bottom to top: the database is there before the
// table, source takes the address of headers, and the navigator goes away before the source it
// points at. Keep the order when adding members.
struct Fixture {
    TestDatabase db{DbKind::SQLite};
    TTable headers{QStringLiteral("TTransformacao")};
    TDataSource source{&headers};
    TDBNavigator navigator;

    // Leaves the table filled but the dataset closed, so each test decides when to open it. Row 2
    // becomes '00002' and 'P2', as arg() replaces both markers. The key fits its declared five
    // characters only up to nine rows; zero rows gives an empty table.
    explicit Fixture(int rows = 3) {
        for (int i = 1; i <= rows; ++i)
            db.exec(
                QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('0000%1', 'P%1')")
                    .arg(i));
        headers.setTableName(QStringLiteral("Transformacao2"));
        // Sorting on the key ties positions to rows: recNo() counts from 0, so record 1 is
        // '00002'.
        headers.setIndexFieldNames(QStringLiteral("Transformacao"));
        headers.addField(QStringLiteral("Transformacao"), TFieldType::String, 5);
        headers.addField(QStringLiteral("Projeto"), TFieldType::String, 50);
        navigator.setDataSource(&source);
    }
    // '1' for every enabled button, in button order.
    QString enabledButtons() const {
        QString s;
        for (TNavigateBtn b : AllButtons)
            s += navigator.button(b)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Counts with a separate query on the raw connection, so it reports what is stored and not
    // what the dataset holds. A failed query gives -1, which no expected count can equal.
    int rowsInTable() {
        QSqlQuery q(db.raw());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Transformacao2")) && q.next() ? q.value(0).toInt()
                                                                                         : -1;
    }
};

} // namespace

class TestDBNavigator : public QObject {
    Q_OBJECT

private slots:
    void enabledStatesFollowTheDataset_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("enabled"); // first prior next last insert delete edit post cancel
        QTest::newRow("closed") << 3 << "close"
                                << "000000000";
        // On the first of three rows First and Prior are off, and Post and Cancel stay off until
        // an edit begins.
        QTest::newRow("on the first row") << 3 << "open"
                                          << "001111100";
        QTest::newRow("in the middle") << 3 << "next"
                                       << "111111100";
        // Next and Last go off as soon as last() lands on row 3, without a further move having to
        // fail.
        QTest::newRow("on the last row") << 3 << "last"
                                         << "110011100";
        // The edit starts on the first row, so First and Prior stay off; Edit gives way to Post
        // and Cancel.
        QTest::newRow("editing") << 3 << "edit"
                                 << "001111011";
        QTest::newRow("inserting") << 3 << "insert"
                                   << "111111011";
        // With no rows there is nothing to move to, delete or edit, so Insert alone is on.
        QTest::newRow("empty") << 0 << "open"
                               << "000010000";
    }
    void enabledStatesFollowTheDataset() {
        QFETCH(int, rows);
        QFETCH(QString, step);
        QFETCH(QString, enabled);
        Fixture f(rows);
        f.headers.open();
        // "open" matches no branch and leaves the dataset on its first row. "next" goes one row
        // on, which is the middle only because there are three.
        if (step == "close")
            f.headers.close();
        else if (step == "next")
            f.headers.next();
        else if (step == "last")
            f.headers.last();
        else if (step == "edit")
            f.headers.edit();
        else if (step == "insert")
            f.headers.insert();
        QCOMPARE(f.enabledButtons(), enabled);
    }

    void buttonsMoveAndEdit() {
        Fixture f;
        f.headers.open();
        f.navigator.show();
        // A disabled button ignores the click, so each step also relies on the state before it
        // having enabled its button.
        const auto click = [&](TNavigateBtn b) { QTest::mouseClick(f.navigator.button(b), Qt::LeftButton); };
        click(TNavigateBtn::Last);
        QCOMPARE(f.headers.recNo(), 2);
        click(TNavigateBtn::Prior);
        QCOMPARE(f.headers.recNo(), 1);
        click(TNavigateBtn::Edit);
        QCOMPARE(f.headers.state(), TDataSetState::Edit);
        // Last went to record 2 and Prior back to 1, so this changes '00002'. The new value waits
        // in the dataset until Post.
        f.headers.fieldByName(QStringLiteral("Projeto")).setAsString(QStringLiteral("Novo"));
        click(TNavigateBtn::Post);
        QCOMPARE(f.headers.state(), TDataSetState::Browse);
        click(TNavigateBtn::Insert);
        QCOMPARE(f.headers.state(), TDataSetState::Insert);
        click(TNavigateBtn::Cancel);
        QCOMPARE(f.headers.state(), TDataSetState::Browse);
        click(TNavigateBtn::First);
        QCOMPARE(f.headers.recNo(), 0);
        // Reading past the dataset proves that Post wrote to the database, and to the right row.
        QSqlQuery q(f.db.raw());
        QVERIFY(q.exec(QStringLiteral("SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00002'")) &&
                q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Novo"));
    }

    void clickErrorsAreShownOnce() {
        Fixture f;
        f.headers.open();
        f.navigator.show();
        // The exception starts inside the click handling, and has to become a dialog there because
        // Qt does not support exceptions passing through its event handlers.
        f.headers.beforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("Gravação recusada")); };
        f.headers.edit();
        // Must exist before the click: it takes the dialog in place of a modal box that would wait
        // for a user.
        DialogScript dialogs;
        QTest::mouseClick(f.navigator.button(TNavigateBtn::Post), Qt::LeftButton);
        // Comparing the whole list catches a second showing as well. The final full stop is added
        // by the error box, not by the thrown text.
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Gravação recusada.")});
        // A refused post keeps the edit open, so the entered values can be corrected or cancelled.
        QCOMPARE(f.headers.state(), TDataSetState::Edit);
    }

    void deleteConfirmation_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<TModalResult>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("rows");
        QTest::newRow("asked, OK") << true << TModalResult::OK << 1 << 2;
        QTest::newRow("asked, Cancelar") << true << TModalResult::Cancel << 1 << 3;
        // The queued Cancel is never asked for: the row goes from 3 to 2 without a question.
        QTest::newRow("ConfirmDelete off") << false << TModalResult::Cancel << 0 << 2;
    }
    void deleteConfirmation() {
        QFETCH(bool, confirm);
        QFETCH(TModalResult, answer);
        QFETCH(int, questions);
        QFETCH(int, rows);
        Fixture f;
        // Confirmation is on by default; this is checked before the row's own setting replaces it.
        QVERIFY(f.navigator.confirmDelete());
        f.navigator.setConfirmDelete(confirm);
        f.headers.open();
        f.navigator.show();
        DialogScript dialogs;
        dialogs.answer(answer);
        QTest::mouseClick(f.navigator.button(TNavigateBtn::Delete), Qt::LeftButton);
        QCOMPARE(int(dialogs.shown().size()), questions);
        // Without a question the list is empty, and front() must not be called on it.
        if (questions)
            QCOMPARE(dialogs.shown().front().caption, QStringLiteral("Confirmar"));
        QCOMPARE(f.headers.recordCount(), rows);
        QCOMPARE(f.rowsInTable(), rows);
    }

    void layoutHintsAndLook() {
        Fixture f;
        // Nine buttons of 22 pixels give the width of 198.
        QCOMPARE(f.navigator.size(), QSize(198, 23));
        for (TNavigateBtn b : AllButtons) {
            QCOMPARE(f.navigator.button(b)->width(), 22);
            // A click therefore leaves the keyboard focus in the control the user is working in.
            QCOMPARE(f.navigator.button(b)->focusPolicy(), Qt::NoFocus);
            QVERIFY(!f.navigator.button(b)->icon().isNull());
        }
        QCOMPARE(f.navigator.hint(TNavigateBtn::Last), QStringLiteral("Último Registro"));
        f.navigator.setHint(TNavigateBtn::Cancel, QStringLiteral("Desfazer"));
        QCOMPARE(f.navigator.button(TNavigateBtn::Cancel)->toolTip(), QStringLiteral("Desfazer"));
        f.navigator.setFlat(true);
        QVERIFY(f.navigator.button(TNavigateBtn::First)->autoRaise());

        f.navigator.setVisibleButtons({TNavigateBtn::First, TNavigateBtn::Next, TNavigateBtn::Last});
        QVERIFY(!f.navigator.isButtonVisible(TNavigateBtn::Prior));
        // Hidden buttons take no room: 3 * 22 = 66.
        QCOMPARE(f.navigator.sizeHint(), QSize(66, 23));
        f.navigator.show();
        f.navigator.resize(100, 23); // the width is shared, the first buttons take the rest
        // 100 / 3 is 33 with 1 left over, so the first button gets 34 and the next ones start at
        // 34 and 67, filling the width exactly.
        QCOMPARE(f.navigator.button(TNavigateBtn::First)->geometry(), QRect(0, 0, 34, 23));
        QCOMPARE(f.navigator.button(TNavigateBtn::Next)->geometry(), QRect(34, 0, 33, 23));
        QCOMPARE(f.navigator.button(TNavigateBtn::Last)->geometry(), QRect(67, 0, 33, 23));
    }
};

QTEST_MAIN(TestDBNavigator)
#include "tst_dbnavigator.moc"
