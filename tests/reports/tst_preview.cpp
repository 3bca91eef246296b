// The preview window on real widgets (offscreen): caption, buttons and hints, zoom, page
// keys, status bar, the wait, printing from it, saving and loading through its dialogs.
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/reports/QRProgressForm.h"
#include "platform/reports/QRStandardPreview.h"
#include "platform/reports/QuickRep.h"
#include "platform/reports/ReportFile.h"
#include "platform/reports/ReportPrinter.h"
#include "tests/support/PdfText.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace plat;

namespace {

// Three pages: a title, a once-printed band and a summary, each nearly a page high.
struct Report {
    TQuickRep report;
    // Goes up once per production, because the title band prints once in each.
    int productions = 0;
    QString caption = QStringLiteral("First");

    Report() {
        TQRBand& title = report.addBand(QStringLiteral("Title"), TQRBandType::Title);
        title.setHeight(250);
        title.beforePrint = [this](TQRBand&, bool&) { ++productions; };
        TQRLabel& first = title.addLabel(QStringLiteral("Text"));
        first.setBounds(0, 0, 50, 5);
        // Reads `caption` at production time, so a test can change it and tell a new production
        // from the pages of an old one. The handler keeps `this`, so the fixture must not be moved
        // once built.
        title.beforePrint = [this, &first](TQRBand&, bool&) {
            ++productions;
            first.setCaption(caption);
        };
        TQRSubDetail& once = report.addSubDetail(QStringLiteral("Once"));
        once.setHeight(250);
        // With no dataset attached this band has no rows, and without the flag the second page
        // would be lost. Two bands of 250 mm cannot share a page, hence three pages.
        once.setPrintIfEmpty(true);
        TQRLabel& second = once.addLabel(QStringLiteral("Text"));
        second.setBounds(0, 0, 50, 5);
        second.setCaption(QStringLiteral("Second"));
        TQRBand& summary = report.addBand(QStringLiteral("Summary"), TQRBandType::Summary);
        summary.setHeight(250);
        TQRLabel& third = summary.addLabel(QStringLiteral("Text"));
        third.setBounds(0, 0, 50, 5);
        third.setCaption(QStringLiteral("Third"));
    }
};

// A window that is closed but not yet deleted is not visible and is passed over, so null means
// that no preview is open.
TQRStandardPreview* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<TQRStandardPreview*>(w); preview && preview->isVisible())
            return preview;
    }
    return nullptr;
}

// Runs `steps` on the preview that `report.preview()` shows, then returns after the wait.
void inPreview(TQuickRep& report, const std::function<void(TQRStandardPreview&)>& steps) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        TQRStandardPreview* preview = openPreview();
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowActive(preview));
        ran = true;
        steps(*preview);
        // The steps may have closed the window themselves, so the pointer is only compared here,
        // and close() is called only if the same window is still up.
        if (openPreview() == preview)
            preview->close();
    });
    report.preview();
    QVERIFY(ran);
    QVERIFY(!openPreview());
}

// Answers the next file dialog with `path`.
void answerFileDialog(const QString& path, QString* title = nullptr) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Title, filters and default suffix are taken before Return closes the dialog, joined as
        // in "Save report|QuickReport file (*.QRP)|QRP".
        if (title)
            *title = dialog->windowTitle() + u'|' + dialog->nameFilters().join(u';') + u'|' +
                     dialog->defaultSuffix();
        // Relies on an object name inside Qt's own dialog widget; a native dialog would have no
        // such child.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    });
}

void setPdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

// One string per page, so comparing the list checks the page count and order too.
QStringList pdfPageTexts(const QString& path) {
    QStringList texts;
    for (const testsupport::PdfPage& page : testsupport::readPdf(path))
        texts << page.text();
    return texts;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void theWindowAsItOpens() {
        Report r;
        inPreview(r.report, [](TQRStandardPreview& p) {
            QCOMPARE(p.windowTitle(), QStringLiteral("Visualizar impressão"));
            QVERIFY(p.windowState() & Qt::WindowMaximized);
            QVERIFY(!p.isModal() && !QApplication::activeModalWidget());
            QStringList hints;
            const QToolBar* bar = p.findChild<QToolBar*>();
            for (QAction* action : bar->actions()) {
                if (!action->isSeparator()) {
                    hints << action->toolTip();
                    QVERIFY(!bar->widgetForAction(action)->property("icon").value<QIcon>().isNull());
                }
            }
            QCOMPARE(hints, QStringList({"Ajustar ao tamanho", "100%", "Ajustar à largura", "Primeira página",
                                         "Página anterior", "Próxima página", "Última página",
                                         "Configurar impressão", "Imprimir", "Salvar relatório",
                                         "Recuperar relatório"}));
            QVERIFY(p.ZoomToWidth->isChecked() && !p.ZoomToFit->isChecked() && !p.ZoomTo100->isChecked());
            QCOMPARE(p.zoom(), 1.0);
            QCOMPARE(p.ProgressPanel->text(), QStringLiteral("0%"));
            QCOMPARE(p.PagePanel->text(), QStringLiteral("Page 1 of 3"));
            QVERIFY(p.PrintSetup->isEnabled() && p.Print->isEnabled());
            // Only the setup and print buttons are blocked by a running production; saving stays
            // available.
            p.setProducing(true);
            QVERIFY(!p.PrintSetup->isEnabled() && !p.Print->isEnabled() && p.SaveReport->isEnabled());
            p.setProducing(false);
        });
        // Opening the window produced the report, and nothing done in it since did so again.
        QCOMPARE(r.productions, 1);
    }

    void pageKeysAndButtons() {
        Report r;
        inPreview(r.report, [](TQRStandardPreview& p) {
            // Keys go to the widget with the focus, as typed ones would, and fall back to the
            // window itself. The returned text is the page shown after the key.
            const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &p, k, m);
                return p.PagePanel->text();
            };
            // PageDown on the last page and PageUp on the first change nothing; with Ctrl they
            // jump to the last and the first page, as End and Home do.
            QCOMPARE(key(Qt::Key_PageDown), QStringLiteral("Page 2 of 3"));
            QCOMPARE(key(Qt::Key_PageDown), QStringLiteral("Page 3 of 3"));
            QCOMPARE(key(Qt::Key_PageDown), QStringLiteral("Page 3 of 3"));
            QCOMPARE(key(Qt::Key_PageUp), QStringLiteral("Page 2 of 3"));
            QCOMPARE(key(Qt::Key_Home), QStringLiteral("Page 1 of 3"));
            QCOMPARE(key(Qt::Key_PageUp), QStringLiteral("Page 1 of 3"));
            QCOMPARE(key(Qt::Key_End), QStringLiteral("Page 3 of 3"));
            QCOMPARE(key(Qt::Key_PageUp, Qt::ControlModifier), QStringLiteral("Page 1 of 3"));
            QCOMPARE(key(Qt::Key_PageDown, Qt::ControlModifier), QStringLiteral("Page 3 of 3"));
            const QToolBar* bar = p.findChild<QToolBar*>();
            // Clicks the real tool button instead of triggering the action, so a disabled button
            // would leave the page as it is.
            const auto click = [&](QAction* action) {
                QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
                return p.PagePanel->text();
            };
            QCOMPARE(click(p.FirstPage), QStringLiteral("Page 1 of 3"));
            QVERIFY(!p.FirstPage->isEnabled() && !p.PrevPage->isEnabled());
            QCOMPARE(click(p.NextPage), QStringLiteral("Page 2 of 3"));
            QCOMPARE(click(p.LastPage), QStringLiteral("Page 3 of 3"));
            QVERIFY(!p.NextPage->isEnabled() && !p.LastPage->isEnabled());
            QCOMPARE(click(p.PrevPage), QStringLiteral("Page 2 of 3"));

            // Zoom: one button pressed at a time.
            click(p.ZoomToFit);
            QVERIFY(p.ZoomToFit->isChecked() && !p.ZoomToWidth->isChecked());
            const double fit = p.zoom();
            QVERIFY(fit > 0 && fit < 1);
            click(p.ZoomTo100);
            QCOMPARE(p.zoom(), 1.0);
            click(p.ZoomToWidth);
            // The height is what limits the fit here, so filling the width gives a larger factor.
            QVERIFY(p.zoom() > fit);

            // Escape closes the window but the object outlives the key event, so closed() can
            // still be asked; inPreview() then finds no open window and skips its own close.
            key(Qt::Key_Escape);
            QVERIFY(p.closed());
        });
    }

    void theWaitEndsWhenTheWindowCloses() {
        Report r;
        // QPointer turns null when the object is destroyed, which lets the test tell a deleted
        // window from one merely hidden.
        QPointer<TQRStandardPreview> seen;
        inPreview(r.report, [&](TQRStandardPreview& p) {
            seen = &p;
            p.close(); // the close box
        });
        QVERIFY(!seen); // freed
    }

    void printingAgainProducesAgain() {
        Report r;
        const QString pdf = m_dir.filePath("again.pdf");
        setPdf(r.report.printer(), pdf);
        inPreview(r.report, [&](TQRStandardPreview& p) {
            QCOMPARE(r.productions, 1);
            r.caption = QStringLiteral("Changed");
            bool disabledWhileProducing = false;
            // A page header's event runs in the middle of the production that Print starts, where
            // the state of the buttons can be caught. It refers to locals of this step, so no
            // production may follow once the step has returned.
            r.report.addBand(QStringLiteral("Watch"), TQRBandType::PageHeader).beforePrint = [&](TQRBand&,
                                                                                                 bool&) {
                disabledWhileProducing = !p.Print->isEnabled() && !p.PrintSetup->isEnabled();
            };
            QTest::mouseClick(p.findChild<QToolBar*>()->widgetForAction(p.Print), Qt::LeftButton);
            QCOMPARE(r.productions, 2);
            QVERIFY(disabledWhileProducing);
            QVERIFY(p.Print->isEnabled());
        });
        // "Changed" instead of "First" proves that the print came from the new production and not
        // from the pages in the window.
        QCOMPARE(pdfPageTexts(pdf), QStringList({"Changed", "Second", "Third"}));
    }

    void saveLoadAndPrintTheLoadedPages() {
        Report r;
        // Given without an extension; the dialog's default suffix makes it saved.QRP.
        const QString saved = m_dir.filePath("saved");
        const QString pdf = m_dir.filePath("loaded.pdf");
        inPreview(r.report, [&](TQRStandardPreview& p) {
            QString seen;
            answerFileDialog(saved, &seen);
            p.SaveReport->trigger();
            QCOMPARE(seen, QStringLiteral("Save report|QuickReport file (*.QRP)|QRP"));
        });
        QVERIFY(QFile::exists(saved + ".QRP"));

        // The second preview is produced with this caption, so "First" in the PDF can come only
        // from the loaded file.
        r.caption = QStringLiteral("Not saved");
        setPdf(r.report.printer(), pdf);
        inPreview(r.report, [&](TQRStandardPreview& p) {
            QString seen;
            answerFileDialog(saved + ".QRP", &seen);
            p.LoadReport->trigger();
            QCOMPARE(seen, QStringLiteral("Load report|QuickReport file (*.QRP)|QRP"));
            QVERIFY(p.pagesLoaded());
            QCOMPARE(p.PagePanel->text(), QStringLiteral("Page 1 of 3"));
            const int productions = r.productions;
            p.Print->trigger();
            QCOMPARE(r.productions, productions); // the loaded pages, not a new production
        });
        QCOMPARE(pdfPageTexts(pdf), QStringList({"First", "Second", "Third"}));
    }

    void filesThatCannotBeLoadedChangeNothing() {
        Report r;
        QFile bad(m_dir.filePath("bad.QRP"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a report");
        bad.close();
        inPreview(r.report, [&](TQRStandardPreview& p) {
            // Leaves page one, so that a failed load that resets the position would show.
            p.nextPage();
            const ReportPages before = p.pages();
            DialogScript dialogs;
            answerFileDialog(m_dir.filePath("missing.QRP"));
            p.LoadReport->trigger();
            answerFileDialog(bad.fileName());
            p.LoadReport->trigger();
            QCOMPARE(dialogs.texts(), QStringList({"File does not exist.",
                                                   QStringLiteral("\"%1\" is not a QuickReport file of this "
                                                                  "program, or it is damaged.")
                                                       .arg(bad.fileName())}));
            QCOMPARE(dialogs.shown().front().type, TMsgDlgType::Error);
            QVERIFY(!p.pagesLoaded());
            QVERIFY(p.pages() == before);
            QCOMPARE(p.PagePanel->text(), QStringLiteral("Page 2 of 3"));
        });
    }

    void theProgressWindowAndItsCancel() {
        Report r;
        const ReportPages pages = r.report.prepare();
        QPrinter printer(QPrinter::HighResolution);
        setPdf(printer, m_dir.filePath("cancelled.pdf"));
        QString seen;
        // Queued before printPages(), which handles events while its modal window is up. The
        // progress line is still empty at that point, hence the two bars side by side in the
        // expected text.
        QTimer::singleShot(0, [&] {
            auto* progress = qobject_cast<TQRProgressForm*>(QApplication::activeModalWidget());
            QVERIFY(progress);
            seen = progress->windowTitle() + u'|' + progress->progressLine()->text() + u'|' +
                   progress->findChild<QPushButton*>()->text();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        QVERIFY(!printPages(pages, printer));
        QCOMPARE(seen, QStringLiteral("Printing progress||Cancel"));
        QVERIFY(!QApplication::activeModalWidget());

        // Page range and copies as the print dialog sets them.
        printer.setOutputFileName(m_dir.filePath("range.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        printer.setCopyCount(2);
        // Pages 2 to 3, twice and collated, give 2, 3, 2, 3; without collating it would be 2, 2,
        // 3, 3. No timer presses Cancel this time, so printPages() returns true.
        printer.setCollateCopies(true);
        QVERIFY(printPages(pages, printer));
        QCOMPARE(pdfPageTexts(m_dir.filePath("range.pdf")),
                 QStringList({"Second", "Third", "Second", "Third"}));
    }

    void theProgramEndingEndsTheWait() {
        int argc = 0;
        Application app(argc, nullptr);
        Report r;
        // inPreview() would close the window itself, so the test starts the preview directly: only
        // terminate() can end this wait.
        QTimer::singleShot(0, [&] { app.terminate(); });
        r.report.preview();
        QVERIFY(!openPreview());
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
