/*
 * Checks message dialogs at two levels: what the calling functions ask for, and how the real
 * message box looks and answers. For the first, a DialogScript is created before the call, stands
 * in for the user and records caption, text, type and buttons for comparison. For the second,
 * createMessageBox() turns a ShownDialog into a QMessageBox, a queued timer acts on it while
 * exec() blocks, and resultOf() then reads the answer. The installed script is shared state, so it
 * has to end with the test that made it. The text rules for error messages and program titles are
 * tested on their own, as plain string functions.
 */
#include "platform/forms/Dialogs.h"

#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace plat;

// Makes the enum usable as a column type in the data tables below. The macro specialises a Qt
// template, so it stands outside any namespace, with the full type name, and before the first use.
Q_DECLARE_METATYPE(plat::TModalResult)

namespace {

// text() keeps the "&" that marks the shortcut key, so expected captions must contain it too.
QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons())
        texts << b->text();
    return texts;
}

// Yes comes first and so is the default button, which the tests that press Enter depend on.
ShownDialog yesNo() {
    return {QStringLiteral("Confirmar"),
            QStringLiteral("Deseja excluir ?"),
            TMsgDlgType::Confirmation,
            {TMsgDlgBtn::Yes, TMsgDlgBtn::No}};
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // The rows fix one rule: a full stop is added only when the last character is a letter or
    // digit, accented letters included. Anything else is left as it is.
    void errorBoxText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "abc"
                                << "abc.";
        QTest::newRow("digit") << "x1"
                               << "x1.";
        QTest::newRow("accented letter") << "Produto não cadastrado"
                                         << "Produto não cadastrado.";
        QTest::newRow("full stop") << "abc."
                                   << "abc.";
        QTest::newRow("exclamation") << "abc!"
                                     << "abc!";
        // The text is not trimmed first: the last character is the blank, so no stop is added
        // after "abc".
        QTest::newRow("blank at end") << "abc "
                                      << "abc ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The plat:: prefix is needed, because inside this class the plain name finds the test
        // slot of the same name.
        QCOMPARE(plat::errorBoxText(text), shown);
    }

    // The title is the file name without its folder, cut at the first point, with the first letter
    // kept as it is and the rest in lower case. That is why an all-lower name keeps its small
    // initial while an all-upper one is turned into a capitalised word.
    void titleFromExecutable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("lower") << "quindelmar"
                               << "quindelmar";
        QTest::newRow("upper with extension") << "QUINDELMAR.EXE"
                                              << "Quindelmar";
        QTest::newRow("unix folder") << "/usr/local/bin/quindelmar"
                                     << "quindelmar";
        // Backslashes count as folder separators on every platform the test runs on, not just on
        // Windows.
        QTest::newRow("windows folder") << "C:\\Sistemas\\QuinDelMar.exe"
                                        << "Quindelmar";
        QTest::newRow("first point cuts") << "prog.v2.exe"
                                          << "prog";
        // The folder has to be removed before the point is looked for; otherwise "app.d" would cut
        // the path and the title would come out as "app".
        QTest::newRow("point in folder only") << "/opt/app.d/formulas"
                                              << "formulas";
    }
    void titleFromExecutable() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(plat::titleFromExecutable(path), title);
    }

    void applicationTitleOfThisProgram() {
        // The expected text is the name of the test executable, so renaming the build target
        // breaks this test and the title rows of scriptRecordsEveryDialog().
        QCOMPARE(applicationTitle(), QStringLiteral("forms_tst_dialogs"));
    }

    // With no answer queued, the script replies with the first button of the list, so byDefault
    // matches the first entry of buttons in each row. Types and buttons travel as int, which
    // spares these enums a metatype of their own.
    void scriptRecordsEveryDialog_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<TModalResult>("byDefault");
        const QString title = QStringLiteral("forms_tst_dialogs");
        const int yes = int(TMsgDlgBtn::Yes), no = int(TMsgDlgBtn::No), ok = int(TMsgDlgBtn::OK),
                  cancel = int(TMsgDlgBtn::Cancel);
        QTest::newRow("showMessage") << 0 << title << "Produto bloqueado para venda."
                                     << int(TMsgDlgType::Custom) << QList<int>{ok} << TModalResult::OK;
        QTest::newRow("showError") << 1 << title << "Falhou." << int(TMsgDlgType::Error) << QList<int>{ok}
                                   << TModalResult::OK;
        QTest::newRow("confirmYesNo") << 2 << "Confirmar"
                                      << "Deseja excluir ?" << int(TMsgDlgType::Confirmation)
                                      << QList<int>{yes, no} << TModalResult::Yes;
        QTest::newRow("confirmDeleteRecord") << 3 << "Confirmar"
                                             << "Delete record?" << int(TMsgDlgType::Confirmation)
                                             << QList<int>{ok, cancel} << TModalResult::OK;
        QTest::newRow("messageDlg warning")
            << 4 << "Aviso"
            << "Cuidado" << int(TMsgDlgType::Warning) << QList<int>{ok, cancel} << TModalResult::OK;
        QTest::newRow("messageDlg information")
            << 5 << "Informação"
            << "Pronto" << int(TMsgDlgType::Information) << QList<int>{yes, no, cancel} << TModalResult::Yes;
    }
    void scriptRecordsEveryDialog() {
        QFETCH(int, which);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QList<int>, buttons);
        QFETCH(TModalResult, byDefault);

        DialogScript script;
        // No row expects None, so a row whose number has no case below fails at the comparison.
        TModalResult result = TModalResult::None;
        switch (which) {
        case 0:
            showMessage(text);
            // The call yields no answer to compare, so the row's value is filled in by hand; what
            // counts for this case is the recorded dialog.
            result = TModalResult::OK;
            break;
        case 1:
            // The text is passed without its full stop, while the row expects "Falhou."; this
            // shows that showError() applies the rule of errorBoxText().
            showError(QStringLiteral("Falhou"));
            result = TModalResult::OK;
            break;
        case 2:
            result = confirmYesNo(text);
            break;
        case 3:
            result = confirmDeleteRecord();
            break;
        case 4:
            result = messageDlg(text, TMsgDlgType::Warning, {TMsgDlgBtn::OK, TMsgDlgBtn::Cancel});
            break;
        case 5:
            result = messageDlg(text, TMsgDlgType::Information,
                                {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::Cancel});
            break;
        }
        QCOMPARE(result, byDefault);
        // Exactly one record is required before front() is used; a failed comparison leaves the
        // test at once.
        QCOMPARE(script.shown().size(), size_t(1));
        const ShownDialog& d = script.shown().front();
        QCOMPARE(d.caption, caption);
        QCOMPARE(d.text, text);
        QCOMPARE(int(d.type), type);
        QList<int> shownButtons;
        for (TMsgDlgBtn b : d.buttons)
            shownButtons << int(b);
        QCOMPARE(shownButtons, buttons);
    }

    // Answers are used up first in, first out: "a" takes No, "b" takes Closed, and "c" finds the
    // queue empty and gets the default Yes.
    void scriptAnswersInOrderThenDefaults() {
        DialogScript script;
        script.answer(TModalResult::No);
        script.answer(TModalResult::Closed);
        QCOMPARE(confirmYesNo("a"), TModalResult::No);
        QCOMPARE(confirmYesNo("b"), TModalResult::Closed);
        QCOMPARE(confirmYesNo("c"), TModalResult::Yes);
        // Answers can still be queued after defaults have been given; this one goes to the next
        // dialog, which would otherwise return OK.
        script.answer(TModalResult::Cancel);
        QCOMPARE(confirmDeleteRecord(), TModalResult::Cancel);
        QCOMPARE(script.texts(), (QStringList{"a", "b", "c", "Delete record?"}));
        script.clear();
        QVERIFY(script.shown().empty());
    }

    void scriptsNestAndUninstall() {
        // Also shows that the tests run before this one left no script installed.
        QVERIFY(!DialogScript::current());
        DialogScript outer;
        {
            // The newest script takes over, and the end of the block hands control back to the
            // outer one. Scripts must therefore be destroyed in the reverse order of creation,
            // which nested scopes ensure.
            DialogScript inner;
            QCOMPARE(DialogScript::current(), &inner);
            showMessage("x");
            QCOMPARE(inner.shown().size(), size_t(1));
        }
        QCOMPARE(DialogScript::current(), &outer);
        // The message went to the inner script alone; it is not passed on to the outer one.
        QVERIFY(outer.shown().empty());
    }

    void realBoxCaptionsAndButtons_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("escapeText");
        QTest::addColumn<int>("icon");
        using B = TMsgDlgBtn;
        QTest::newRow("yes no") << int(TMsgDlgType::Confirmation) << QList<int>{int(B::Yes), int(B::No)}
                                << QStringList{"&Sim", "&Não"} << "&Sim"
                                << "&Não" << int(QMessageBox::Question);
        QTest::newRow("ok cancel") << int(TMsgDlgType::Confirmation) << QList<int>{int(B::OK), int(B::Cancel)}
                                   << QStringList{"OK", "Cancelar"} << "OK"
                                   << "Cancelar" << int(QMessageBox::Question);
        // A single button serves both Enter and Esc.
        QTest::newRow("ok only") << int(TMsgDlgType::Custom) << QList<int>{int(B::OK)} << QStringList{"OK"}
                                 << "OK"
                                 << "OK" << int(QMessageBox::NoIcon);
        QTest::newRow("error") << int(TMsgDlgType::Error) << QList<int>{int(B::OK)} << QStringList{"OK"}
                               << "OK"
                               << "OK" << int(QMessageBox::Critical);
        // None of these buttons counts as a way out, so the box has no escape button; the default
        // is still the first one.
        QTest::newRow("the rest") << int(TMsgDlgType::Warning)
                                  << QList<int>{int(B::Abort), int(B::Retry), int(B::Ignore), int(B::All),
                                                int(B::Help)}
                                  << QStringList{"&Abortar", "&Tentar", "&Ignorar", "&Todos", "&Ajuda"}
                                  << "&Abortar"
                                  << "" << int(QMessageBox::Warning);
    }
    void realBoxCaptionsAndButtons() {
        QFETCH(int, type);
        QFETCH(QList<int>, buttons);
        QFETCH(QStringList, texts);
        QFETCH(QString, defaultText);
        QFETCH(QString, escapeText);
        QFETCH(int, icon);
        ShownDialog d{QStringLiteral("Cap"), QStringLiteral("Texto"), TMsgDlgType(type), {}};
        for (int b : buttons)
            d.buttons.push_back(TMsgDlgBtn(b));
        const auto box = createMessageBox(d);
        QCOMPARE(box->windowTitle(), QStringLiteral("Cap"));
        QCOMPARE(box->text(), QStringLiteral("Texto"));
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(buttonTexts(*box), texts);
        // Stops the test here if there is no default button, before the next line would use a null
        // pointer.
        QVERIFY(box->defaultButton());
        QCOMPARE(box->defaultButton()->text(), defaultText);
        // escapeButton() may be null, as for the Abort and Retry set, and is checked before its
        // text is read.
        QCOMPARE(box->escapeButton() ? box->escapeButton()->text() : QString(), escapeText);
    }

    // The real box answers Enter with its default, Esc with "&Não" and its close box
    // with Closed.
    void realBoxAnswers_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<TModalResult>("answer");
        QTest::newRow("enter") << 0 << TModalResult::Yes;
        QTest::newRow("escape") << 1 << TModalResult::No;
        QTest::newRow("close box") << 2 << TModalResult::Closed;
        QTest::newRow("click no") << 3 << TModalResult::No;
    }
    void realBoxAnswers() {
        QFETCH(int, how);
        QFETCH(TModalResult, answer);
        const auto box = createMessageBox(yesNo());
        QMessageBox* b = box.get();
        // exec() blocks until the box is answered, so the action is queued first and runs once the
        // box's own event loop turns. Giving the box as context drops the call if the box is gone
        // by then.
        QTimer::singleShot(0, b, [b, how] {
            switch (how) {
            case 0:
                QTest::keyClick(b, Qt::Key_Return);
                break;
            case 1:
                QTest::keyClick(b, Qt::Key_Escape);
                break;
            case 2:
                // Closing is told apart from refusing: the same box gives No for Esc but Closed
                // here.
                b->close();
                break;
            case 3:
                // For this box the escape button is "&Não", so the click has to give No.
                b->escapeButton()->click();
                break;
            }
        });
        box->exec();
        QCOMPARE(resultOf(*box), answer);
    }

    // "Delete record?": its close box answers "Cancelar", which keeps the row.
    void closeBoxOfOkCancelIsCancel() {
        const auto box = createMessageBox({QStringLiteral("Confirmar"),
                                           QStringLiteral("Delete record?"),
                                           TMsgDlgType::Confirmation,
                                           {TMsgDlgBtn::OK, TMsgDlgBtn::Cancel}});
        QMessageBox* b = box.get();
        // The same close() gives Closed on the yes/no box; here the Cancel button in the list
        // makes the difference. Callers need not handle Closed for this pair.
        QTimer::singleShot(0, b, [b] { b->close(); });
        box->exec();
        QCOMPARE(resultOf(*box), TModalResult::Cancel);
    }

    void escapeWithoutEscapeButtonCloses() {
        const auto box = createMessageBox({QStringLiteral("Aviso"),
                                           QStringLiteral("x"),
                                           TMsgDlgType::Warning,
                                           {TMsgDlgBtn::Abort, TMsgDlgBtn::Retry}});
        QMessageBox* b = box.get();
        // A plain QMessageBox ignores Esc when it has no escape button, and exec() would then
        // never return. The box made here must close all the same and report Closed.
        QTimer::singleShot(0, b, [b] { QTest::keyClick(b, Qt::Key_Escape); });
        box->exec();
        QCOMPARE(resultOf(*box), TModalResult::Closed);
    }

    // A box shown just after a window closed (none active) stands over the main form,
    // which has the keys again once the box is answered.
    void boxAfterAWindowClosedBelongsToTheMainForm() {
        int argc = 1;
        Application app(argc, nullptr);
        // The first form created becomes the main form, so it has to come before the other one.
        TForm* main = app.createForm<TForm>();
        main->show();
        // Activation arrives later, through the event loop. Without the wait, the next window
        // could be shown before this one was ever active.
        QVERIFY(QTest::qWaitForWindowActive(main));
        TForm* other = app.createForm<TForm>();
        other->show();
        QVERIFY(QTest::qWaitForWindowActive(other));
        other->hide();
        // The box is a temporary, destroyed at the end of the statement without being shown; only
        // its parent matters.
        QCOMPARE(createMessageBox(yesNo())->parentWidget(), main);
        // showMessage() creates its box internally, so there is no pointer to capture and the
        // timer looks for the active modal widget instead. No script is installed here, so a real
        // box opens and this key press is what ends it.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        showMessage(QStringLiteral("Produto bloqueado para venda."));
        // Focus returns some time after the box closes, so the comparison is retried until it
        // holds or times out.
        QTRY_COMPARE(QApplication::activeWindow(), main);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
