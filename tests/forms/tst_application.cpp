/*
 * Drives the application object, its form creation, its message loop and its error handling with
 * real Qt events. Tests that need an application object build a local one on the stack, whose
 * destruction frees the forms and clears the global instance for the next test. A DialogScript
 * records the dialogs that would be shown, so it has to exist before the code that may fail. Tests
 * of run() queue their work on timers beforehand, since that call returns only when the program is
 * ending.
 */
#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Guard.h"
#include "platform/text/Exceptions.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <stdexcept>

using namespace plat;

namespace {

enum Thrown { Nothing, Abort, PlatformError, DatabaseError, StdError, Other };

// Nothing has no case, so the switch falls through to the end and the call returns normally. The
// kind is an int because that is what the data table carries.
void throwKind(int kind) {
    switch (kind) {
    case Abort:
        throw EAbort();
    case PlatformError:
        throw Exception(QStringLiteral("Produto não cadastrado."));
    case DatabaseError:
        throw EDatabaseError(QStringLiteral("Table does not exist: Cad_Empresa"));
    case StdError:
        throw std::runtime_error("Invalid argument");
    case Other:
        // An int derives from no exception class, so only a catch-all handler can take it.
        throw 42;
    }
}

// Writes its name to the log on destruction, so the log lists forms in the order they go. The log
// is held by reference and must outlive the forms.
class Logged : public TForm {
public:
    Logged(QStringList& log, QString name) : m_log(log), m_name(std::move(name)) {}
    ~Logged() override { m_log << m_name; }

private:
    QStringList& m_log;
    QString m_name;
};

// Its creation event reads a member that only the derived constructor sets.
class Created : public TForm {
public:
    explicit Created(bool fail) {
        m_code = QStringLiteral("00001");
        // The handler is merely stored here and runs later, out of createForm. With fail set it
        // throws between the two assignments: seenInCreate is filled while afterFailure stays
        // false, which tells a handler that started from one that finished.
        onCreate = [this, fail] {
            seenInCreate = m_code;
            if (fail)
                throw EDatabaseError(QStringLiteral("Unable to connect"));
            afterFailure = true;
        };
    }
    QString seenInCreate;
    bool afterFailure = false;

private:
    QString m_code;
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // Qt's own texts (an edit box's menu) follow the language; the platform's own texts,
    // the grid's "Delete record?" box among them, stay as they are.
    void qtTextsFollowTheLanguage() {
        // Translators are process-wide state, so the C locale at the end of this test also resets
        // the language for the tests after it.
        QVERIFY(installQtTranslations(QLocale(QLocale::Portuguese, QLocale::Brazil)));
        QLineEdit edit;
        // The menu is built anew on each call because its actions take their texts when they are
        // created; one kept from before the switch would still show the old language. The caller
        // owns it.
        const auto menuTexts = [&edit] {
            const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
            QStringList texts;
            // An action's text may carry its short-cut after a tab: "&Undo\tCtrl+Z" becomes
            // "&Undo". Separators have no text to compare.
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text().section(u'\t', 0, 0);
            return texts;
        };
        QCOMPARE(menuTexts(), (QStringList{"&Desfazer", "&Refazer", "Recor&tar", "&Copiar", "C&olar",
                                           "Excluir", "Selecionar tudo"}));
        const auto box = createMessageBox(
            {"Confirmar", "Delete record?", TMsgDlgType::Confirmation, {TMsgDlgBtn::OK, TMsgDlgBtn::Cancel}});
        QCOMPARE(box->text(), QStringLiteral("Delete record?"));
        QStringList buttons;
        for (const QAbstractButton* button : box->buttons())
            buttons << button->text();
        // Sorting makes the check independent of the order in which the box lists its buttons.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancelar", "OK"}));

        QVERIFY(!installQtTranslations(QLocale::c())); // none for C: English again
        QCOMPARE(menuTexts().front(), QStringLiteral("&Undo"));
    }

    // Shown messages end in a full stop: "Invalid argument" is expected as "Invalid argument.",
    // while a text that already has one gets no second. An abort counts as not completed, yet
    // shows nothing.
    void guardedRoutesErrors_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("completes") << int(Nothing) << true << QStringList{};
        QTest::newRow("silent abort") << int(Abort) << false << QStringList{};
        QTest::newRow("platform error")
            << int(PlatformError) << false << QStringList{"Produto não cadastrado."};
        QTest::newRow("database error")
            << int(DatabaseError) << false << QStringList{"Table does not exist: Cad_Empresa."};
        QTest::newRow("std exception") << int(StdError) << false << QStringList{"Invalid argument."};
        QTest::newRow("anything else") << int(Other) << false << QStringList{"Unknown error."};
    }
    void guardedRoutesErrors() {
        QFETCH(int, kind);
        DialogScript script;
        // A second witness beside the return value: it is set only if throwKind returned, so
        // guarded cannot report success for a body that was cut short.
        bool ranToEnd = false;
        const bool completed = guarded([&] {
            throwKind(kind);
            ranToEnd = true;
        });
        QTEST(completed, "completed");
        QCOMPARE(ranToEnd, completed);
        QTEST(script.texts(), "shown");
        for (const ShownDialog& d : script.shown()) {
            QCOMPARE(d.type, TMsgDlgType::Error);
            QCOMPARE(d.caption, QStringLiteral("forms_tst_application"));
            QCOMPARE(d.buttons, std::vector<TMsgDlgBtn>{TMsgDlgBtn::OK});
        }
    }

    void handleExceptionNeedsNoApplicationObject() {
        // Holds because the tests that build an application object destroy it before they end.
        QVERIFY(!Application::instance());
        DialogScript script;
        Application::handleException(std::make_exception_ptr(
            EConvertError(QStringLiteral("'x' is not a valid floating point value"))));
        QCOMPARE(script.texts(), QStringList{"'x' is not a valid floating point value."});
    }

    void firstFormIsMainAndFormsGoNewestFirst() {
        // Declared outside the block, since the forms still write to it while the application
        // object is being destroyed.
        QStringList log;
        {
            int argc = 0;
            Application app(argc, nullptr);
            QCOMPARE(Application::instance(), &app);
            auto* first = app.createForm<Logged>(log, QStringLiteral("FFormula02"));
            app.createForm<Logged>(log, QStringLiteral("FRel_Formulas2"));
            app.createForm<Logged>(log, QStringLiteral("FProdutosQuindelmar"));
            QCOMPARE(app.mainForm(), first);
            QVERIFY(log.isEmpty());
        }
        QVERIFY(!Application::instance());
        QCOMPARE(log, (QStringList{"FProdutosQuindelmar", "FRel_Formulas2", "FFormula02"}));
    }

    void creationEventAfterConstruction_data() {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("succeeds") << false << QStringList{};
        QTest::newRow("fails: shown, form still made") << true << QStringList{"Unable to connect."};
    }
    void creationEventAfterConstruction() {
        QFETCH(bool, fail);
        int argc = 0;
        Application app(argc, nullptr);
        // Has to exist before createForm, because a failing creation event is reported during that
        // call and not thrown to the caller.
        DialogScript script;
        Created* form = app.createForm<Created>(fail);
        QVERIFY(form);
        QCOMPARE(form->seenInCreate, QStringLiteral("00001"));
        QCOMPARE(form->afterFailure, !fail);
        QTEST(script.texts(), "shown");
        QCOMPARE(app.mainForm(), form);
    }

    // The loop runs until the main form closes, even with other windows open; a wait
    // that handles messages (the preview's) ends when the program is ending.
    void runEndsWhenMainFormCloses() {
        int argc = 0;
        Application app(argc, nullptr);
        TForm* main = app.createForm<TForm>();
        TForm* other = app.createForm<TForm>();
        bool waitEnded = false;
        // Fires once run() has the loop going, and by then run() must have shown the main form.
        QTimer::singleShot(0, main, [&] {
            QVERIFY(main->isVisible());
            other->show();
            // Queued before the inner loop starts, so that the close is handled inside it. Without
            // this the wait below would have nothing to end it.
            QTimer::singleShot(0, main, [main] { main->close(); });
            while (!app.terminated())
                Application::handleMessage();
            waitEnded = true;
        });
        app.run();
        QVERIFY(waitEnded);
        QVERIFY(app.terminated());
        QVERIFY(!main->isVisible());
        QVERIFY(other->isVisible());
    }

    void mainFormFreedOnClose() {
        int argc = 0;
        Application app(argc, nullptr);
        // Turns null by itself when the form is deleted, which is how the test sees the deletion.
        QPointer<TForm> main = app.createForm<TForm>();
        main->onClose = [](TCloseAction& action) { action = TCloseAction::Free; };
        QTimer::singleShot(0, main, [&] { main->close(); });
        app.run();
        // A deferred deletion may still be pending when the loop has ended; sending it by hand
        // completes it before the pointer is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.isNull());
    }

    // SIGTERM and SIGINT close the main form as its close box does; the program ends even
    // when the close handler fails, and nothing is shown once it is ending.
    void terminationSignalsCloseTheMainForm_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("closeFails");
        QTest::newRow("SIGTERM") << SIGTERM << false;
        QTest::newRow("SIGINT") << SIGINT << false;
        QTest::newRow("SIGTERM, close handler fails") << SIGTERM << true;
    }
    void terminationSignalsCloseTheMainForm() {
        QFETCH(int, signalNumber);
        QFETCH(bool, closeFails);
        int argc = 0;
        Application app(argc, nullptr);
        DialogScript script;
        TForm* main = app.createForm<TForm>();
        int closes = 0;
        main->onClose = [&](TCloseAction&) {
            ++closes;
            if (closeFails)
                throw EDatabaseError(QStringLiteral("connection shutdown"));
        };
        // The signal goes to this very process. By default either one would kill it, so the test
        // reaches its checks only if the application handles them.
        QTimer::singleShot(0, main, [&] { ::raise(signalNumber); });
        // If the signal had no effect, run() would still return after 10 seconds and the 5 second
        // check below would fail instead of the test hanging.
        QTimer::singleShot(10000, main, [&] { app.terminate(); }); // the test's own limit
        QElapsedTimer clock;
        clock.start();
        app.run();
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(app.terminated());
        // The close is tried once, even when its handler throws.
        QCOMPARE(closes, 1);
        QVERIFY(!main->isVisible() || closeFails);
        QCOMPARE(script.texts(), closeFails ? QStringList{"connection shutdown."} : QStringList{});
        // The program is ending by now, so this error adds no dialog: the count stays at 1 or 0.
        Application::handleException(
            std::make_exception_ptr(EDatabaseError(QStringLiteral("after the end"))));
        QCOMPARE(script.shown().size(), size_t(closeFails ? 1 : 0));
    }

    void processMessagesHandlesPendingWork() {
        bool ran = false;
        // A queued call is posted even within one thread, so the flag stays false until messages
        // are processed. A direct call would set it at once and prove nothing.
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
        Application::processMessages();
        QVERIFY(ran);
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
