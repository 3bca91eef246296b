// The wait cursor while the program waits for the database, and input given blind
// during a long wait.
#include "platform/data/WaitIndicator.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/WaitCursor.h"
#include "platform/text/Exceptions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QThread>
#include <QtTest>

using namespace plat;

class TestWaitCursor : public QObject {
    Q_OBJECT

    static Qt::CursorShape shape() {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? cursor->shape() : Qt::ArrowCursor;
    }

private slots:
    void shownWhileWaiting() {
        WaitCursor waitCursor;
        QCOMPARE(shape(), Qt::ArrowCursor);
        {
            WaitIndicator::Scope statement;
            QCOMPARE(shape(), Qt::WaitCursor);
            {
                WaitIndicator::Scope nested;
                QCOMPARE(shape(), Qt::WaitCursor);
            }
            QCOMPARE(shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Keys queued while the window was frozen do not reach the window or the error box;
    // after a short wait they are ordinary type-ahead.
    void inputQueuedDuringALongWaitIsDropped_data() {
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QString>("typed");
        QTest::newRow("long wait") << 600 << "";
        QTest::newRow("short wait") << 0 << "x";
    }
    void inputQueuedDuringALongWaitIsDropped() {
        QFETCH(int, waitMs);
        WaitCursor waitCursor;
        DialogScript script;
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        {
            WaitIndicator::Scope statement;
            QThread::msleep(waitMs);
            // Typed while the window did not answer.
            QCoreApplication::postEvent(&edit,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        }
        Application::handleException(
            std::make_exception_ptr(EDatabaseError(QStringLiteral("database is locked"))));
        QCOMPARE(script.texts(), QStringList{"database is locked."});
        QCoreApplication::processEvents();
        QTEST(edit.text(), "typed");
        // Back in the message loop, typing reaches the window again.
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y"));
        QCoreApplication::processEvents();
        QVERIFY(edit.text().endsWith(u'y'));
    }
};

QTEST_MAIN(TestWaitCursor)
#include "tst_waitcursor.moc"
