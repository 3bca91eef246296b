// The printer button of the real main window: a report form per press, the letterhead
// table around the preview, the wait and what runs inside it, printing, saving and
// loading from the preview, a pending line posted first, the grid after the walk.
#include "ReportFixture.h"

#include "platform/forms/Application.h"
#include "platform/forms/DBGrid.h"
#include "platform/reports/QRStandardPreview.h"
#include "platform/text/NumberFormat.h"

#include <QAbstractItemView>
#include <QApplication>

using namespace plat;
using testsupport::DbKind;

namespace {

// Formula 00001 costs 10.00 + 18.00 + 4.00 = 32.00 and formula 00002 costs 4 * 1.50 = 6.00. The
// tests tell the two apart by these totals and by their descriptions. The first has three lines,
// so its last record number, counted from 0, is 2.
QStringList fixture() {
    return {companySql(),
            productSql("000010", "Linha", 4.0),
            productSql("000020", "Botão", 1.5),
            headerSql("00001", "Camisa polo"),
            headerSql("00002", "Bermuda"),
            lineSql("00001", "000010", -2.5),
            lineSql("00001", "000020", -12),
            lineSql("00001", "000010", -1),
            lineSql("00002", "000020", -4)};
}

// Hidden previews may still be among the top-level widgets, so only visible ones count as open.
QList<TQRStandardPreview*> openPreviews() {
    QList<TQRStandardPreview*> previews;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<TQRStandardPreview*>(w); preview && preview->isVisible())
            previews << preview;
    }
    return previews;
}

// Text of the pages a preview holds in memory, without printing them. Items other than text are
// skipped, and trimming drops the blanks that number masks leave.
QString pagesText(const ReportPages& pages) {
    QStringList texts;
    for (const ReportPage& page : pages.pages) {
        for (const PageItem& item : page.items) {
            if (const auto* text = std::get_if<PageText>(&item))
                texts << text->text.trimmed();
        }
    }
    return texts.join(u' ');
}

QString pdfText(const QString& path) {
    QStringList texts;
    for (const testsupport::PdfPage& page : testsupport::readPdf(path))
        texts << page.text();
    return texts.join(u'\n');
}

// The program's start order on a fresh database: the application, the main window, the
// report form made at start-up, the print button's factory; the main window shown.
struct Program : WorkbenchFixture {
    static inline int argc = 0;
    std::unique_ptr<Application> app;
    TFRel_Formulas2* startupForm;

    // The base class sets up the database and main window first. The factory must be set before
    // the first press, as the print button makes its report form through it.
    explicit Program(const QStringList& sql = fixture()) : WorkbenchFixture(DbKind::SQLite, sql) {
        app = std::make_unique<Application>(argc, nullptr);
        startupForm = app->createForm<TFRel_Formulas2>();
        NewFormulaReport = &TFRel_Formulas2::create;
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
    }
    // The factory is a global, so it is cleared here to keep it from reaching into the next test.
    ~Program() {
        NewFormulaReport = nullptr;
        app.reset();
    }

    // Presses the printer button; `inPreview` runs once the preview shows, then it closes.
    // Returns whether a preview showed.
    bool press(const std::function<void(TQRStandardPreview&)>& inPreview = {}) {
        // The click starts a wait that lasts as long as the preview is open, so the work on the
        // preview is queued beforehand and runs from the event loop inside that wait. Presses can
        // nest: `before` holds the previews already open, so an inner press handles and closes
        // only its own.
        bool shown = false;
        const QList<TQRStandardPreview*> before = openPreviews();
        QTimer::singleShot(0, [&] {
            QList<TQRStandardPreview*> previews = openPreviews();
            previews.removeIf([&](TQRStandardPreview* preview) { return before.contains(preview); });
            if (previews.isEmpty())
                return;
            QCOMPARE(previews.size(), 1);
            shown = true;
            // The callback may close the preview itself, which can delete it, so it is looked at
            // again only through the guarded pointer.
            QPointer<TQRStandardPreview> preview = previews.first();
            if (inPreview)
                inPreview(*preview);
            if (preview && !preview->closed())
                preview->close();
        });
        // If no preview opens, no loop may have run the timer yet. Its lambda refers to locals of
        // this function, so the events must be processed before returning.
        QTest::mouseClick(w().SBClientesSimples, Qt::LeftButton);
        QCoreApplication::processEvents(); // the timer of a press that showed nothing
        return shown;
    }
    QString dir(const QString& name) const { return QDir(db.dir()).filePath(name); }
};

} // namespace

// Every test starts its own Program. The global FRel_Formulas2 points to the report form made
// last, so inside a press it is that press's form.
class TestPrintAction : public QObject {
    Q_OBJECT

private slots:
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    void eachPressMakesAFormAndPreviewsTheCurrentFormula() {
        Program p;
        QList<TFRel_Formulas2*> printed;
        for (int press = 0; press < 2; ++press) {
            QVERIFY(p.press([&](TQRStandardPreview& preview) {
                // The form must be neither the one from start-up nor one from an earlier press.
                QVERIFY(FRel_Formulas2 && FRel_Formulas2 != p.startupForm &&
                        !printed.contains(FRel_Formulas2));
                printed << FRel_Formulas2;
                QVERIFY(FRel_Formulas2->TEmpresa.active());
                QVERIFY(FRel_Formulas2->isHidden());
                QCOMPARE(preview.windowTitle(), QStringLiteral("Visualizar impressão"));
                const QString text = pagesText(preview.pages());
                // The cost of the first line and the total: 2.5 * 4.00 = 10.00, and 32.00 for all
                // three lines.
                QVERIFY2(text.contains("Confecções Serra Azul Ltda.") && text.contains("00001") &&
                             text.contains("Camisa polo") && text.contains("10,00") && text.contains("32,00"),
                         qPrintable(text));
                // The main window keeps taking input meanwhile.
                QVERIFY(!QApplication::activeModalWidget());
                QVERIFY(p.w().isEnabled());
            }));
            QVERIFY(!printed.last()->TEmpresa.active()); // closed after the preview
        }
        // All forms stay; the one made at start-up was never printed.
        const QWidgetList windows = QApplication::topLevelWidgets();
        // One form from start-up plus one for each of the two presses.
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget* w) { return qobject_cast<TFRel_Formulas2*>(w) != nullptr; }),
                 3);
        QCOMPARE(FRel_Formulas2, printed.last());
        // Printing would have put a total into this caption; the blank shows that the start-up
        // form was left alone.
        QCOMPARE(p.startupForm->QRLTotalCusto->caption(), QStringLiteral(" "));
        QVERIFY(!p.startupForm->TEmpresa.active());
        QVERIFY(p.dialogs.shown().empty());
    }

    void aSecondPressRunsInsideTheFirstWait() {
        Program p;
        QStringList log;
        QVERIFY(p.press([&](TQRStandardPreview& first) {
            TFRel_Formulas2* firstForm = FRel_Formulas2;
            log << "first shown";
            // Moves from formula 00001 to 00002, so the two previews must show different reports.
            p.w().TTransformacao.next(); // the user goes on working in the main window
            QVERIFY(p.press([&](TQRStandardPreview& second) {
                log << "second shown";
                QCOMPARE(openPreviews().size(), 2);
                QVERIFY(FRel_Formulas2 != firstForm);
                QVERIFY(firstForm->TEmpresa.active() && FRel_Formulas2->TEmpresa.active());
                QVERIFY(pagesText(second.pages()).contains("Bermuda"));
                QVERIFY(pagesText(first.pages()).contains("Camisa polo"));
            }));
            log << "second ended";
            // Each form has its own letterhead table, so ending the inner print must not close the
            // one the outer preview still uses.
            QVERIFY(firstForm->TEmpresa.active());
            QCOMPARE(openPreviews(), QList<TQRStandardPreview*>{&first});
        }));
        log << "first ended";
        QCOMPARE(log, QStringList({"first shown", "second shown", "second ended", "first ended"}));
    }

    // Three PDFs come out of one preview: the report as shown, the report after the main window
    // moved on, and the pages loaded back from a file.
    void printingSavingAndLoadingFromThePreview() {
        Program p;
        const QString saved = p.dir("formula.QRP");
        QVERIFY(p.press([&](TQRStandardPreview& preview) {
            // The preview prints through the printer of its report, so sending that to a PDF file
            // lets the test read what the Print action produces.
            QPrinter& printer = FRel_Formulas2->QRFormulas.printer();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(p.dir("first.pdf"));
            preview.Print->trigger();
            preview.saveTo(saved);

            // After the main window moved, printing produces the report again from it,
            // while the preview still shows what it produced.
            p.w().TTransformacao.next();
            printer.setOutputFileName(p.dir("moved.pdf"));
            preview.Print->trigger();
            QVERIFY(pagesText(preview.pages()).contains("Camisa polo"));

            // Loaded pages print as they are.
            preview.loadFrom(saved);
            printer.setOutputFileName(p.dir("loaded.pdf"));
            preview.Print->trigger();
        }));
        const QString first = pdfText(p.dir("first.pdf"));
        QVERIFY2(first.contains("00001 Descrição: Camisa polo") && first.contains("32,00"),
                 qPrintable(first));
        const QString moved = pdfText(p.dir("moved.pdf"));
        QVERIFY2(moved.contains("00002 Descrição: Bermuda") && moved.contains("6,00"), qPrintable(moved));
        // The main window is on 00002 by then, so equal text proves that loaded pages are printed
        // from the file and not produced again.
        QCOMPARE(pdfText(p.dir("loaded.pdf")), first);
        QVERIFY(p.dialogs.shown().empty());
    }

    void aPendingLineIsPostedFirstAndTheGridEndsOnTheLastLine() {
        Program p;
        TDBGrid* grid = p.w().DBGForSai;
        grid->setFocus();
        QCOMPARE(p.w().TFormulacao1.recNo(), 0);
        // Column 3 is the quantity. The key goes to whichever widget has the focus and leaves the
        // first line's 2.5 replaced by a 7 that is not posted yet.
        grid->setSelectedIndex(3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7); // pending in the cell editor
        QVERIFY(p.press([&](TQRStandardPreview& preview) {
            // The row is already in the database when the preview shows, stored as -7 because
            // output quantities are kept negative.
            QCOMPARE(p.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Quantidade = -7"), 1);
            QVERIFY(pagesText(preview.pages()).contains("-7,00000"));
        }));
        QCOMPARE(p.w().TFormulacao1.state(), TDataSetState::Browse);
        // The report walks through the same dataset the grid shows, which leaves both on the last
        // of the three lines, record 2.
        QCOMPARE(p.w().TFormulacao1.recNo(), 2);
        QCOMPARE(grid->currentIndex().row(), 2);
        // With the new quantity in the first line: 28.00 + 18.00 + 4.00 = 50.00.
        QCOMPARE(p.w().LCusto->caption(), formatNumber("%8.2n", 7 * 4.0 + 12 * 1.5 + 1 * 4.0));
    }

    void aRefusedLineEndsThePrintAction() {
        Program p;
        // The product code does not exist, so the post that comes before printing is refused and
        // no preview opens.
        p.w().TFormulacao1.append();
        p.w().TFormulacao1Produto->setAsString("999999");
        QVERIFY(!p.press());
        QCOMPARE(p.dialogs.texts(), QStringList({"Produto não cadastrado."}));
        QVERIFY(openPreviews().isEmpty());
        QVERIFY(!FRel_Formulas2->TEmpresa.active()); // closed however the action ends
        // The refused line stays in the editor, still unposted, so the user can correct it.
        QCOMPARE(p.w().TFormulacao1.state(), TDataSetState::Insert);
        QCOMPARE(p.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Produto = '999999'"), 0);
    }

    // Both cases damage the company table in a different way, and each must name what is missing
    // in a single error box.
    void aLetterheadThatCannotOpen_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing field") << "ALTER TABLE Cad_Empresa DROP COLUMN Email"
                                       << "Field 'Email' not found.";
        QTest::newRow("missing table") << "DROP TABLE Cad_Empresa"
                                       << "Table 'Cad_Empresa' not found.";
    }
    void aLetterheadThatCannotOpen() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        Program p;
        // Run after start-up, so that the press is the first to open the changed table.
        p.db.exec(sql);
        QVERIFY(!p.press());
        QCOMPARE(p.dialogs.shown().size(), size_t(1));
        QCOMPARE(p.dialogs.shown().front().type, TMsgDlgType::Error);
        QCOMPARE(p.dialogs.texts().front(), message);
        QVERIFY(openPreviews().isEmpty());
    }
};

QTEST_MAIN(TestPrintAction)
#include "tst_printaction.moc"
