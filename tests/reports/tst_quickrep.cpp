// The band engine over a real SQLite table: band order, page breaks, events, empty
// sub-details, the walk of the datasets, data-aware texts with masks, what a page holds.
#include "platform/data/Table.h"
#include "platform/reports/PagePainter.h"
#include "platform/reports/QuickRep.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"
#include "tests/support/TestDatabase.h"

#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QtTest>

using namespace plat;
using testsupport::DbKind;
using testsupport::TestDatabase;

namespace {

// Returns the first item whose text matches exactly, or null. The pointer goes into `page.items`,
// so the page must outlive it.
const PageText* findText(const ReportPage& page, const QString& text) {
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<PageText>(&item); t && t->text == text)
            return t;
    }
    return nullptr;
}

QStringList textsOf(const ReportPage& page) {
    QStringList texts;
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<PageText>(&item))
            texts << t->text;
    }
    return texts;
}

// `rows` lines of header 00001, two sub-details over them (the second over an empty view)
// and every kind of band, each event written to `log`.
struct Fixture {
    // Members are destroyed in reverse order: the report goes first, then the tables its bands
    // point to, and the database last.
    TestDatabase db{DbKind::SQLite};
    TTable lines{QStringLiteral("Lines")};
    TTable none{QStringLiteral("None")};
    TQuickRep report;
    TQRBand* pageHeader;
    TQRBand* title;
    TQRBand* header;
    TQRSubDetail* detail;
    TQRBand* footer;
    TQRBand* emptyHeader;
    TQRSubDetail* emptyDetail;
    TQRBand* emptyFooter;
    TQRBand* summary;
    QStringList log;

    explicit Fixture(int rows) {
        // One transaction for the whole batch, since SQLite would otherwise commit each insert by
        // itself.
        db.raw().transaction();
        // Row i holds product P followed by i, quantity -1.5 x i and Unidade i; i = 2 gives P2, -3
        // and 2. `%1` occurs twice and the first arg() fills both places.
        for (int i = 1; i <= rows; ++i)
            db.exec(
                QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA, Unidade) "
                               "VALUES ('00001', 'P%1', %2, '2', %1)")
                    .arg(i)
                    .arg(-1.5 * i));
        db.raw().commit();
        for (TTable* t : {&lines, &none}) {
            t->setTableName(QStringLiteral("FormulacaoConfig2"));
            t->setIndexFieldNames(QStringLiteral("Chave"));
            t->addField(QStringLiteral("Chave"), TFieldType::String, 5);
            t->addField(QStringLiteral("Chave2"), TFieldType::AutoInc);
            t->addField(QStringLiteral("Produto"), TFieldType::String, 15);
            t->addField(QStringLiteral("Quantidade"), TFieldType::Float);
            t->addField(QStringLiteral("Unidade"), TFieldType::Integer);
        }
        // Each inserted row has ENSA '2', so this view is empty for whatever number of rows the
        // test asks.
        none.setFilter(QStringLiteral("ENSA = '9'"));
        lines.open();
        none.open();

        // The heights set the arithmetic of the tests below: 20 for the page header, 30 for the
        // title, 6 for the header and 10 for each detail line, on 277 mm of usable page height.
        pageHeader = &band(report.addBand(QStringLiteral("PageHeader"), TQRBandType::PageHeader), 20);
        pageHeader->addLabel(QStringLiteral("Letterhead")).setCaption(QStringLiteral("Letterhead"));
        title = &band(report.addBand(QStringLiteral("Title"), TQRBandType::Title), 30);
        header = &band(report.addBand(QStringLiteral("Header"), TQRBandType::GroupHeader), 6);
        header->addLabel(QStringLiteral("HeaderText")).setCaption(QStringLiteral("Header"));
        // band() returns its argument as the base type; the cast back is valid because the object
        // passed in is a TQRSubDetail.
        detail = &static_cast<TQRSubDetail&>(band(report.addSubDetail(QStringLiteral("Detail")), 10));
        detail->setDataSet(&lines);
        TQRDBText& product = detail->addDBText(QStringLiteral("Product"));
        product.setDataSet(&lines);
        product.setDataField(QStringLiteral("Produto"));
        product.setBounds(0, 0, 30, 5);
        footer = &band(report.addBand(QStringLiteral("Footer"), TQRBandType::GroupFooter), 8);
        // Links the two group bands to the sub-detail, so that they print around its lines, and
        // not at all when it prints nothing.
        detail->setHeaderBand(header);
        detail->setFooterBand(footer);
        emptyHeader = &band(report.addBand(QStringLiteral("EmptyHeader"), TQRBandType::GroupHeader), 6);
        emptyDetail =
            &static_cast<TQRSubDetail&>(band(report.addSubDetail(QStringLiteral("EmptyDetail")), 10));
        emptyDetail->setDataSet(&none);
        emptyFooter = &band(report.addBand(QStringLiteral("EmptyFooter"), TQRBandType::GroupFooter), 8);
        emptyDetail->setHeaderBand(emptyHeader);
        emptyDetail->setFooterBand(emptyFooter);
        summary = &band(report.addBand(QStringLiteral("Summary"), TQRBandType::Summary), 8);
    }

    // Logs both events under the band's name. A test that sets its own beforePrint loses the
    // "before" entry, but the "after" entry stays, so printed(), which reads only the latter,
    // still works.
    TQRBand& band(TQRBand& b, double height) {
        b.setHeight(height);
        b.beforePrint = [this](TQRBand& sender, bool&) { log << QStringLiteral("before ") + sender.name(); };
        b.afterPrint = [this](TQRBand& sender, bool printed) {
            log << QStringLiteral("after ") + sender.name() +
                       (printed ? QString() : QStringLiteral(" (not printed)"));
        };
        return b;
    }
    // The bands printed, in order (one name per placed band).
    QStringList printed() const {
        QStringList names;
        for (const QString& entry : log) {
            // A skipped band logs its after event too, with a suffix, and must not count as
            // printed. mid(6) cuts off "after ".
            if (entry.startsWith(u"after ") && !entry.endsWith(u"(not printed)"))
                names << entry.mid(6);
        }
        return names;
    }
};

} // namespace

class TestQuickRep : public QObject {
    Q_OBJECT

private slots:
    // The separators are shared by the whole process, so they are set anew before each test
    // function and data row.
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    void bandsPrintInOrderWithTheirEventsOnce() {
        Fixture f(2);
        f.emptyDetail->setPrintIfEmpty(true);
        const ReportPages pages = f.report.prepare();
        QCOMPARE(pages.pageCount(), 1);
        QCOMPARE(f.printed(), QStringList({"PageHeader", "Title", "Header", "Detail", "Detail", "Footer",
                                           "EmptyHeader", "EmptyDetail", "EmptyFooter", "Summary"}));
        // Every band: before, then after, nothing in between but its own placing.
        for (int i = 0; i < f.log.size(); i += 2) {
            // Entries come in pairs, which holds only while everything fits on one page: at a
            // break the page header's events fall between a band's own two.
            QVERIFY2(f.log[i].startsWith(u"before "), qPrintable(f.log[i]));
            QCOMPARE(f.log[i + 1], QStringLiteral("after ") + f.log[i].mid(7));
        }
        QCOMPARE(textsOf(pages.pages[0]), QStringList({"Letterhead", "Header", "P1", "P2"}));
        // Bands stack from the top margin, at the left margin, full width.
        QCOMPARE(findText(pages.pages[0], "Letterhead")->box.topLeft(), QPointF(10, 10));
        // Top margin 10, page header 20 and title 30 put the header at 60; P2 follows the 6 mm
        // header and one 10 mm line, at 76.
        QCOMPARE(findText(pages.pages[0], "Header")->box.top(), 10 + 20 + 30.0);
        QCOMPARE(findText(pages.pages[0], "P2")->box.top(), 10 + 20 + 30 + 6 + 10.0);
    }

    void anEmptySubDetailPrintsOnlyWithPrintIfEmpty() {
        Fixture f(0);
        f.detail->setPrintIfEmpty(true);
        const ReportPages pages = f.report.prepare();
        // One Detail with its header and footer stands in for the missing rows; the second
        // sub-detail, without the flag, leaves no trace.
        QCOMPARE(f.printed(), QStringList({"PageHeader", "Title", "Header", "Detail", "Footer", "Summary"}));
        // The printed Detail has an empty product text, and that adds no text item to the page.
        QCOMPARE(textsOf(pages.pages[0]), QStringList({"Letterhead", "Header"}));
    }

    void pageBreaksRepeatThePageHeaderOnly() {
        // First page: 277 mm - 20 - 30 - 6 = 221 mm, 22 lines; then 25 lines a page.
        Fixture f(60);
        const ReportPages pages = f.report.prepare();
        // 22 + 25 lines fill two pages, and the remaining 13 go on the third with the footer and
        // the summary.
        QCOMPARE(pages.pageCount(), 3);
        QCOMPARE(f.printed().count("PageHeader"), 3);
        QCOMPARE(f.printed().count("Title"), 1);
        QCOMPARE(f.printed().count("Header"), 1);
        QCOMPARE(f.printed().count("Detail"), 60);
        QCOMPARE(f.printed().count("Footer"), 1);
        QCOMPARE(f.log.count("before Detail"), 60); // once per band, a page break included
        const ReportPage& second = pages.pages[1];
        QCOMPARE(textsOf(second).first(), QStringLiteral("Letterhead"));
        QCOMPARE(textsOf(second).at(1), QStringLiteral("P23"));
        QCOMPARE(findText(second, "P23")->box.top(), 10 + 20.0);
        QVERIFY(!textsOf(second).contains("Header"));
        QCOMPARE(textsOf(pages.pages[2]).last(), QStringLiteral("P60"));
        // The page header of a new page prints between the band's before and after events.
        const qsizetype before = f.log.indexOf("before Detail", f.log.indexOf("after Detail") + 21 * 2);
        QCOMPARE(f.log.mid(before, 4),
                 QStringList({"before Detail", "before PageHeader", "after PageHeader", "after Detail"}));
        // A band exactly filling the space left stays on its page.
        for (const ReportPage& page : pages.pages) {
            for (const PageItem& item : page.items) {
                // 287 is the 297 mm page height less the 10 mm bottom margin; the small tolerance
                // absorbs rounding in the added heights.
                if (const auto* t = std::get_if<PageText>(&item))
                    QVERIFY(t->box.bottom() <= 287 + 1e-6);
            }
        }
    }

    void aBandCanLeaveItselfOut() {
        Fixture f(3);
        // Reading the field here works because the table already stands on the row about to be
        // printed. Clearing `print` drops the band and its text, but the after event still comes,
        // with `printed` false.
        f.detail->beforePrint = [&](TQRBand&, bool& print) {
            print = f.lines.fieldByName("Produto").asString() != "P2";
        };
        const ReportPages pages = f.report.prepare();
        QCOMPARE(textsOf(pages.pages[0]), QStringList({"Letterhead", "Header", "P1", "P3"}));
        QVERIFY(f.log.contains("after Detail (not printed)"));
    }

    void theWalkEndsOnTheLastRowWithItsPendingEditPosted() {
        Fixture f(3);
        // Leaves an unposted edit on the first row. prepare() has to write it to the database, and
        // the printed text has to show it.
        f.lines.first();
        f.lines.edit();
        f.lines.fieldByName("Produto").setAsString("EDITED");
        int disabledDuringWalk = 0;
        // Adds one for each line handled with the controls disabled, so three rows must give 3.
        f.detail->beforePrint = [&](TQRBand&, bool&) { disabledDuringWalk += f.lines.controlsDisabled(); };
        const ReportPages pages = f.report.prepare();
        QCOMPARE(f.lines.state(), TDataSetState::Browse);
        QCOMPARE(textsOf(pages.pages[0]).at(2), QStringLiteral("EDITED"));
        // Asks the database directly, because the table alone could show the edit even if it had
        // not been posted.
        QSqlQuery q(f.db.raw());
        QVERIFY(q.exec("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Produto = 'EDITED'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(f.lines.recNo(), 2);
        QVERIFY(f.lines.eof());
        QCOMPARE(disabledDuringWalk, 3);
        QVERIFY(!f.lines.controlsDisabled());
    }

    void productionsNeverInterleave() {
        Fixture f(2);
        TQuickRep other;
        other.addBand(QStringLiteral("Title"), TQRBandType::Title);
        QString refused;
        // Starts a second report from inside the first. The error is caught in the handler, so the
        // first production goes on to its end; the refusal applies across report objects, not just
        // to the one running.
        f.title->beforePrint = [&](TQRBand&, bool&) {
            try {
                other.prepare();
            } catch (const Exception& e) {
                refused = e.message();
            }
        };
        f.report.prepare();
        QCOMPARE(refused, QStringLiteral("A report is already being produced"));
        QCOMPARE(other.prepare().pageCount(), 1); // and runs once the first has ended
    }

    void anErrorEndsTheProductionAndFreesIt() {
        Fixture f(2);
        f.detail->beforePrint = [](TQRBand&, bool&) { throw EAbort(); };
        QVERIFY_THROWS_EXCEPTION(EAbort, f.report.prepare());
        // An empty handler removes the abort. That prepare() then succeeds shows the failed
        // production gave up its hold; otherwise it would be refused as already being produced.
        f.detail->beforePrint = nullptr;
        QCOMPARE(f.report.prepare().pageCount(), 1);
        // The field name is looked up at production time, so the mistake surfaces from prepare()
        // and not from setDataField(), with the dataset's name in the message.
        TQRDBText& wrong = f.title->addDBText(QStringLiteral("Wrong"));
        wrong.setDataSet(&f.lines);
        wrong.setDataField(QStringLiteral("Missing"));
        try {
            f.report.prepare();
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("Lines: Field 'Missing' not found"));
        }
    }

    // `stored` is an SQL literal, quotes included, so NULL can be given as well. `overEmptyView`
    // is what the same field and mask print with no row at all: zero for a number under a mask,
    // otherwise empty.
    void dataAwareTexts_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("overEmptyView");
        QTest::newRow("negative, trailing blank") << "Quantidade"
                                                  << "#,##0.00000 "
                                                  << "-2.5"
                                                  << "-2,50000 "
                                                  << "0,00000 ";
        QTest::newRow("rounded, grouped") << "Quantidade"
                                          << "#,##0.00"
                                          << "1234567.895"
                                          << "1.234.567,90"
                                          << "0,00";
        QTest::newRow("empty number as zero") << "Quantidade"
                                              << "#,##0.000 "
                                              << "NULL"
                                              << "0,000 "
                                              << "0,000 ";
        QTest::newRow("integer") << "Unidade"
                                 << "#,##0 "
                                 << "12345"
                                 << "12.345 "
                                 << "0 ";
        QTest::newRow("empty integer") << "Unidade"
                                       << "#,##0 "
                                       << "NULL"
                                       << "0 "
                                       << "0 ";
        // The mask does nothing for a string field, so with no row the result is empty and not 0.
        QTest::newRow("text ignores the mask") << "Produto"
                                               << "#,##0"
                                               << "'P1'"
                                               << "P1"
                                               << "";
        // Without a mask the number takes its own decimals, -2,5, and no row gives an empty text
        // instead of zero.
        QTest::newRow("no mask: display text") << "Quantidade"
                                               << ""
                                               << "-2.5"
                                               << "-2,5"
                                               << "";
        QTest::newRow("empty text") << "Produto"
                                    << ""
                                    << "NULL"
                                    << ""
                                    << "";
    }
    void dataAwareTexts() {
        QFETCH(QString, field);
        QFETCH(QString, mask);
        QFETCH(QString, stored);
        QFETCH(QString, printed);
        QFETCH(QString, overEmptyView);
        Fixture f(1);
        f.db.exec(QStringLiteral("UPDATE FormulacaoConfig2 SET %1 = %2").arg(field, stored));
        // The table was opened before the update and would still hold the old value.
        f.lines.refresh();
        TQRDBText text(QStringLiteral("Text"));
        text.setDataSet(&f.lines);
        text.setDataField(field);
        text.setMask(mask);
        f.lines.first();
        QCOMPARE(text.text(), printed);
        // Field name and mask stay set when the dataset is swapped; with no dataset the text is
        // empty whatever the mask.
        text.setDataSet(&f.none);
        QCOMPARE(text.text(), overEmptyView);
        text.setDataSet(nullptr);
        QCOMPARE(text.text(), QString());
    }

    void elementsOnThePage() {
        Fixture f(0);
        TQRBand& band = *f.title;
        band.setColor(qRgb(255, 255, 0));
        TQRFrame rule;
        rule.bottom = true;
        rule.width = 0.3;
        band.setFrame(rule);
        TQRLabel& sized = band.addLabel(QStringLiteral("Sized"));
        // The width of 0 given to setBounds() is replaced by the measured width of the caption.
        sized.setCaption(QStringLiteral("Sized to me"));
        sized.setBounds(5, 2, 0, 5);
        sized.setAutoSize(true);
        TQRLabel& cell = band.addLabel(QStringLiteral("Cell"));
        cell.setCaption(QStringLiteral("10,00"));
        cell.setBounds(100, 10, 30, 6);
        cell.setAlignment(Qt::AlignRight);
        cell.setFrame(TQRFrame::all());
        TQRLabel& cut = band.addLabel(QStringLiteral("Cut"));
        cut.setCaption(QStringLiteral("a text far wider than its small box"));
        cut.setBounds(0, 20, 10, 5);
        cut.setColor(qRgb(255, 255, 255));
        const ReportPages pages = f.report.prepare();
        const ReportPage& page = pages.pages[0];
        const QPointF origin(10, 30); // below the 20 mm page header

        // 190 is the 210 mm page width less the two side margins of 10.
        QVERIFY(std::find(page.items.begin(), page.items.end(),
                          PageItem(PageFill{QRectF(origin, QSizeF(190, 30)), qRgb(255, 255, 0)})) !=
                page.items.end());
        QVERIFY(std::find(page.items.begin(), page.items.end(),
                          PageItem(PageLine{QLineF(10, 60, 200, 60), 0.3, qRgb(0, 0, 0)})) !=
                page.items.end());

        const PageText* s = findText(page, "Sized to me");
        QVERIFY(s);
        QCOMPARE(s->box.topLeft(), origin + QPointF(5, 2));
        QVERIFY(s->box.width() > 15 && s->box.width() < 25); // Arial 10 pt
        QVERIFY(!s->clip);
        QCOMPARE(s->flags, int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(pages.fonts[size_t(s->font)].toQFont().family(), QStringLiteral("Arial"));

        const PageText* c = findText(page, "10,00");
        // The 0.2 mm frame is taken off on every side: 100 + 0.2 from the left, 30 - 0.4 = 29.6
        // wide, 6 - 0.4 = 5.6 high.
        QCOMPARE(c->box, QRectF(origin + QPointF(100.2, 10.2), QSizeF(29.6, 5.6))); // inside its frame
        QCOMPARE(c->flags, int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(std::find(page.items.begin(), page.items.end(),
                          PageItem(PageFrame{QRectF(origin + QPointF(100, 10), QSizeF(30, 6)), 0.2,
                                             qRgb(0, 0, 0)})) != page.items.end());

        const PageText* t = findText(page, "a text far wider than its small box");
        QVERIFY(t->clip);
        QVERIFY(std::find(page.items.begin(), page.items.end(),
                          PageItem(PageFill{QRectF(origin + QPointF(0, 20), QSizeF(10, 5)),
                                            qRgb(255, 255, 255)})) != page.items.end());
    }

    void wrappedTextStaysInItsBox() {
        Fixture f(0);
        TQRLabel& wrapped = f.title->addLabel(QStringLiteral("Wrapped"));
        wrapped.setCaption(QStringLiteral("Rua dos Imigrantes, 1250, sala 4, fundos, segundo andar"));
        // The text needs several lines at 30 mm width but the box is only 4.2 mm high, so the
        // lines below it must not reach the page.
        wrapped.setBounds(0, 0, 30, 4.2);
        wrapped.setWordWrap(true);
        const ReportPages pages = f.report.prepare();
        // 4 pixels per millimetre make 840 by 1188 pixels; 4000 dots per metre tells the painter
        // the same scale.
        QImage image(QSize(210 * 4, 297 * 4), QImage::Format_RGB32);
        image.setDotsPerMeterX(4000);
        image.setDotsPerMeterY(4000);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            PagePainter(pages).draw(painter, 0);
        }
        // Box: 10..40 mm across, 30..34.2 mm down; 4 pixels a millimetre.
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) > 128)
                    continue;
                if (y < 20 * 4 + 10 * 4 + 1) // the page header's letterhead
                    continue;
                // One pixel of slack each way: x from 39 to 161 and y from 119 to 138, as 34.2 x 4
                // = 136.8 is rounded up to 137.
                QVERIFY2(x >= 10 * 4 - 1 && x <= 40 * 4 + 1 && y >= 30 * 4 - 1 && y <= qCeil(34.2 * 4) + 1,
                         qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
                ++inside;
            }
        }
        // Without this the test would also pass on an image with nothing drawn in the box.
        QVERIFY(inside > 50);
    }
};

QTEST_MAIN(TestQuickRep)
#include "tst_quickrep.moc"
