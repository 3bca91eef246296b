// The formula report printed into a real PDF and read back with poppler: where every
// element prints, its fonts, the pages of a long formula and the empty cases.
#include "ReportFixture.h"

#include "platform/text/NumberFormat.h"

#include <QProcess>

using namespace plat;
using testsupport::DbKind;
using testsupport::PdfPage;
using testsupport::PdfWord;

namespace {

// Band tops on the first page, in millimetres from the paper's top edge.
constexpr double PageHeaderTop = 10;
// Each top adds to the one before, so changing one band height moves everything below it. From the
// 10 mm page header they come to 30.64, 54.45 and 60.27 mm.
constexpr double TitleTop = PageHeaderTop + 20.64;
constexpr double OutputHeaderTop = TitleTop + 23.81;
constexpr double FirstLineTop = OutputHeaderTop + 5.82;
// Distance from one formula line to the next: the second line starts at 66.36 mm, and the footer
// after two lines at 72.45 mm. The tolerance below is far smaller than this step, so a word cannot
// pass for one in the neighbouring row.
constexpr double LineHeight = 6.09;
constexpr double Tolerance = 0.5;
// Times New Roman 9 pt: the width of the trailing blank of the number masks.
constexpr double Blank9pt = 0.25 * 9 * 25.4 / 72;

// One formula with two output lines and one input line. Output quantities are negative, and the
// report prints their cost as positive: 2.5 * 4.00 = 10.00 and 12 * 1.50 = 18.00, together 28.00.
// The input line is written out as SQL because it needs a Percentual of 100, where lineSql() rows
// print 0,00.
QStringList standardFixture() {
    return {companySql(),
            productSql("000010", "Linha de algodão", 4.0),
            productSql("000020", "Botão", 1.5),
            productSql("000030", "Camisa polo", 28.0),
            headerSql("00001", "Camisa polo"),
            lineSql("00001", "000010", -2.5),
            lineSql("00001", "000020", -12),
            QStringLiteral(
                "INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA, Unidade, Percentual) "
                "VALUES ('00001', '000030', 1, '1', 0, 100)")};
}

// Used as the failure message, so a missing word is reported together with everything the page did
// print.
QString describe(const PdfPage& page) {
    return page.text();
}

} // namespace

// The tests look for words by their place on paper, in millimetres from the top left corner. Each
// one seeds its own database and prints again, except that the rows of
// elementsPrintAtTheirPositions share one printed copy.
class TestFormulaReport : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. The expected texts depend on it: a dot between
    // thousands and a comma before decimals, as in "5.050,00".
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    // Left, centre or right edge of a word, and its vertical middle, within half a millimetre.
    void elementsPrintAtTheirPositions_data() {
        // The anchor says which edge x refers to. Left-aligned texts are measured at the left,
        // numbers at the right and captions at the centre, so the check does not depend on how
        // wide the word turns out.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QChar>("anchor"); // l, c or r
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("middle");
        // Middles of the two address rows: band top, plus the row's offset, plus about half a text
        // height, giving 20.6 and 25.6 mm.
        const double row1 = PageHeaderTop + 8.5 + 2.1, row2 = PageHeaderTop + 13.5 + 2.1;
        QTest::newRow("RazaoSocial") << "Confecções" << QChar('l') << 10.0 << PageHeaderTop + 3.0;
        QTest::newRow("Endereco") << "Rua" << QChar('l') << 10.0 << row1;
        QTest::newRow("Bairro") << "Distrito" << QChar('l') << 87.9 << row1;
        QTest::newRow("Cidade") << "Caxias" << QChar('l') << 135.3 << row1;
        QTest::newRow("UF") << "RS" << QChar('l') << 174.3 << row1;
        QTest::newRow("EMail:") << "EMail:" << QChar('l') << 9.7 << row2;
        QTest::newRow("Email") << "contato@serraazul.com.br" << QChar('l') << 21.9 << row2;
        QTest::newRow("CGC:") << "CGC:" << QChar('l') << 80.9 << row2;
        QTest::newRow("CGC") << "87.542.136/0001-01" << QChar('l') << 94.7 << row2;
        QTest::newRow("Inscrição:") << "Inscrição:" << QChar('l') << 135.1 << row2;
        QTest::newRow("Inscricao") << "029/0123456" << QChar('l') << 153.9 << row2;
        QTest::newRow("title") << "Quindelmar" << QChar('l') << 70.9 << TitleTop + 1.6 + 2.5;
        QTest::newRow("DP:") << "DP:" << QChar('l') << 10.0 << TitleTop + 13.5 + 2.5;
        QTest::newRow("Transformacao") << "00001" << QChar('l') << 17.9 << TitleTop + 13.5 + 2.5;
        QTest::newRow("Descrição:") << "Descrição:" << QChar('l') << 58.7 << TitleTop + 13.5 + 2.5;
        QTest::newRow("Projeto") << "Camisa" << QChar('l') << 81.4 << TitleTop + 13.5 + 2.5;
        // Caption centres are the 10 mm left margin, plus the column's offset, plus half its
        // width. For the quantity column that is 10 + 114.3 + 12.7 = 137 mm.
        const double header = OutputHeaderTop + 2.9;
        QTest::newRow("Produto caption") << "Produto" << QChar('c') << 10 + 12.7 << header;
        QTest::newRow("Qtd(saída)") << "Qtd(saída)" << QChar('c') << 10 + 114.3 + 12.7 << header;
        QTest::newRow("Custo") << "Custo" << QChar('c') << 10 + 139.7 + 12.7 << header;
        QTest::newRow("Total") << "Total" << QChar('c') << 10 + 165.1 + 12.15 << header;
        const double line = FirstLineTop + 2.95;
        QTest::newRow("Produto") << "000010" << QChar('l') << 10.2 << line;
        QTest::newRow("Descricao") << "Linha" << QChar('l') << 35.6 << line;
        // The number mask ends in a blank that takes up room but is no part of the word found in
        // the PDF. The visible digits therefore end 0.79 mm before the column edge, at 148.71 mm.
        // The cost columns have no such blank and end on their edge.
        QTest::newRow("Quantidade, its blank kept") << "-2,50000" << QChar('r') << 149.5 - Blank9pt << line;
        QTest::newRow("CustoCadastro") << "4,00" << QChar('r') << 174.9 << line;
        QTest::newRow("line cost") << "10,00" << QChar('r') << 199.2 << line;
        // The footer follows the last output line directly, so its place depends on the fixture
        // having exactly two: 60.27 + 2 * 6.09 + 2.9 = 75.35 mm. A third output line would move
        // this row and all those after it.
        const double footer = FirstLineTop + 2 * LineHeight + 2.9;
        QTest::newRow("total") << "28,00" << QChar('r') << 199.2 << footer;
        // The input block starts below the 8.47 mm output footer, at 80.92 mm. Its own header is
        // 5.82 mm high, like that of the output block, which puts the middle of the input line at
        // 89.69 mm.
        const double inputHeader = FirstLineTop + 2 * LineHeight + 8.47;
        QTest::newRow("Unidade(Entrada)")
            << "Unidade(Entrada)" << QChar('c') << 10 + 114.3 + 12.7 << inputHeader + 2.9;
        QTest::newRow("Percentual caption")
            << "Percentual" << QChar('c') << 10 + 165.1 + 12.15 << inputHeader + 2.9;
        const double input = inputHeader + 5.82 + 2.95;
        QTest::newRow("made product") << "000030" << QChar('l') << 10.2 << input;
        QTest::newRow("Unidade") << "0" << QChar('r') << 149.5 - Blank9pt << input;
        QTest::newRow("Qtd(entrada)") << "1,000" << QChar('r') << 174.9 - Blank9pt << input;
        QTest::newRow("Percentual") << "100,00" << QChar('r') << 199.2 - Blank9pt << input;
    }
    void elementsPrintAtTheirPositions() {
        QFETCH(QString, word);
        QFETCH(QChar, anchor);
        QFETCH(double, x);
        QFETCH(double, middle);
        // Kept across the data rows, since printing the same report again for each word would only
        // cost time. The fixture can go at once because the pages are already read into memory.
        static QList<PdfPage> pages;
        if (pages.isEmpty()) {
            ReportFixture f(DbKind::SQLite, standardFixture());
            pages = f.pdf();
        }
        QCOMPARE(pages.size(), 1);
        // A4 portrait. All expected positions assume this paper, so a different default page size
        // shows up here first.
        QVERIFY(qAbs(pages[0].width - 210) < 0.1 && qAbs(pages[0].height - 297) < 0.1);
        // The first match: "Produto" prints in both blocks, the output block first.
        const PdfWord* found = pages[0].find(word);
        QVERIFY2(found, qPrintable(describe(pages[0])));
        const double at = anchor == u'l'   ? found->box.left()
                          : anchor == u'r' ? found->box.right()
                                           : found->box.center().x();
        QVERIFY2(qAbs(at - x) <= Tolerance,
                 qPrintable(QStringLiteral("%1 at %2 mm, expected %3").arg(word).arg(at).arg(x)));
        QVERIFY2(qAbs(found->box.center().y() - middle) <= Tolerance,
                 qPrintable(QStringLiteral("%1 middle at %2 mm, expected %3")
                                .arg(word)
                                .arg(found->box.center().y())
                                .arg(middle)));
    }

    // Positions and page breaks hold only if the fonts have the widths the layout was measured
    // with. Liberation Sans and Liberation Serif match Arial and Times New Roman in width, so they
    // can stand in without moving any text.
    void fontsAreTheMetricCompatibleOnes() {
        ReportFixture f(DbKind::SQLite, standardFixture());
        f.pdf();
        QProcess fonts;
        // Reads the file pdf() has just written under its default name. The pdffonts tool must be
        // installed, otherwise waitForFinished() returns false and the test fails.
        fonts.start("pdffonts", {QDir(f.db.dir()).filePath("report.pdf")});
        QVERIFY(fonts.waitForFinished());
        const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
        for (const char* family : {"LiberationSans-BoldItalic", "LiberationSans", "LiberationSerif"})
            QVERIFY2(list.contains(QLatin1String(family)), qPrintable(list));
        // DejaVu is a common fallback face with wider letters. Its presence would mean that some
        // text was printed without a matching font.
        QVERIFY2(!list.contains("DejaVu"), qPrintable(list));
    }

    // A block without lines still prints one row, holding zeros and no product or description.
    // Each row below therefore lists either the full cells of a line or just the three zeros.
    void theEmptyCases_data() {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("outputRow");
        QTest::addColumn<QStringList>("outputTotal");
        QTest::addColumn<QStringList>("inputRow");
        QTest::addColumn<QStringList>("title");
        const QStringList zerosOut{"0,00000", "0,00", "0,00"};
        const QStringList zerosIn{"0", "0,000", "0,00"};
        // The only line is an input line, so the output block shows zeros and a zero total. Its
        // percentage is 0,00 because lineSql() sets none here.
        QTest::newRow("no output lines")
            << QStringList({companySql(), productSql("000030", "Camisa", 28.0), headerSql("00001", "Camisa"),
                            lineSql("00001", "000030", 1, "1")})
            << zerosOut << QStringList({"0,00"}) << QStringList({"000030", "Camisa", "0", "1,000", "0,00"})
            << QStringList({"DP:", "00001", "Descrição:", "Camisa"});
        QTest::newRow("no input lines")
            << QStringList({companySql(), productSql("000010", "Linha", 4.0), headerSql("00001", "Camisa"),
                            lineSql("00001", "000010", -2.5)})
            << QStringList({"000010", "Linha", "-2,50000", "4,00", "10,00"}) << QStringList({"10,00"})
            << zerosIn << QStringList({"DP:", "00001", "Descrição:", "Camisa"});
        // Without a formula the captions of the title stay, but the number and description beside
        // them are missing. Both blocks fall back to their zero rows.
        QTest::newRow("no header at all") << QStringList({companySql()}) << zerosOut << QStringList({"0,00"})
                                          << zerosIn << QStringList({"DP:", "Descrição:"});
    }
    // Goes down the page band by band. As an empty block is as high as one with a single line, the
    // same positions serve all three cases.
    void theEmptyCases() {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, outputRow);
        QFETCH(QStringList, outputTotal);
        QFETCH(QStringList, inputRow);
        QFETCH(QStringList, title);
        ReportFixture f(DbKind::SQLite, sql);
        const QList<PdfPage> pages = f.pdf();
        QCOMPARE(pages.size(), 1);
        const PdfPage& p = pages[0];
        QCOMPARE(p.wordsBetween(TitleTop + 13.5, TitleTop + 18.5), title);
        QCOMPARE(p.wordsBetween(OutputHeaderTop, FirstLineTop),
                 QStringList({"Produto", "Descrição", "Qtd(saída)", "Custo", "Total"}));
        QCOMPARE(p.wordsBetween(FirstLineTop, FirstLineTop + LineHeight), outputRow);
        // One line per block here, so the footer starts at 66.36 mm, the input header at 74.83 mm
        // and the input line at 80.65 mm.
        const double footer = FirstLineTop + LineHeight;
        QCOMPARE(p.wordsBetween(footer, footer + 8.47), outputTotal);
        const double inputHeader = footer + 8.47;
        QCOMPARE(p.wordsBetween(inputHeader, inputHeader + 5.82),
                 QStringList({"Produto", "Descrição", "Unidade(Entrada)", "Qtd(entrada)", "Percentual"}));
        QCOMPARE(p.wordsBetween(inputHeader + 5.82, inputHeader + 5.82 + LineHeight), inputRow);
        // From the end of the input line down to the paper's edge at 297 mm nothing may print.
        QCOMPARE(p.wordsBetween(inputHeader + 5.82 + LineHeight, 297), QStringList()); // QRBand4, summary
    }

    void theLetterhead_data() {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QStringList>("secondRow");
        QTest::addColumn<QStringList>("thirdRow");
        // The three dashes are the fixed separators between street, district, city and state, and
        // they print even when all four are empty. The captions of the third row stay too.
        QTest::newRow("empty table") << QStringList() << QStringList() << QStringList({"-", "-", "-"})
                                     << QStringList({"EMail:", "CGC:", "Inscrição:"});
        // companySql() varies only the name, so the first row alone tells which company was
        // printed.
        QTest::newRow("several rows: the first")
            << QStringList({companySql("Primeira Ltda."), companySql("Segunda Ltda.")})
            << QStringList({"Primeira", "Ltda."})
            << QStringList({"Rua", "dos", "Imigrantes,", "1250", "-", "Distrito", "Industrial", "-", "Caxias",
                            "do", "Sul", "-", "RS"})
            << QStringList({"EMail:", "contato@serraazul.com.br", "CGC:", "87.542.136/0001-01",
                            "Inscrição:", "029/0123456"});
    }
    void theLetterhead() {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, firstRow);
        QFETCH(QStringList, secondRow);
        QFETCH(QStringList, thirdRow);
        // The formula header is added to both cases so that only the company table differs.
        ReportFixture f(DbKind::SQLite, sql + QStringList{headerSql("00001", "Camisa")});
        const QList<PdfPage> pages = f.pdf();
        const PdfPage& p = pages[0];
        QCOMPARE(p.wordsBetween(PageHeaderTop, PageHeaderTop + 6), firstRow);
        QCOMPARE(p.wordsBetween(PageHeaderTop + 8.5, PageHeaderTop + 12.7), secondRow);
        QCOMPARE(p.wordsBetween(PageHeaderTop + 13.5, PageHeaderTop + 17.7), thirdRow);
    }

    // Follows one formula over its page breaks: the page header repeats on every page, while the
    // title and both block headers print once.
    void aLongFormulaTakesSeveralPages() {
        QStringList sql{companySql(), headerSql("00001", "Colecao inverno")};
        double total = 0;
        for (int i = 1; i <= 100; ++i) {
            // Codes are padded to three digits, P001 to P100, so that all have four characters and
            // can be picked out of the page text below.
            const QString code = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            sql << productSql(code, QStringLiteral("Produto %1").arg(i), i * 0.5)
                << lineSql("00001", code, -2.0);
            // Each line costs 2 * (i * 0.5) = i, so the total is 1 + 2 + ... + 100 = 5050.
            total += 2.0 * i * 0.5;
        }
        // The input product has a code of another form, M1, so it is not counted among the hundred
        // output lines.
        sql << productSql("M1", "Feito", 1) << lineSql("00001", "M1", 1, "1");
        ReportFixture f(DbKind::SQLite, sql);
        const QList<PdfPage> pages = f.pdf();
        // 37 lines on the first page, 42 on the second, 21 and the rest on the third.
        QCOMPARE(pages.size(), 3);
        QStringList codes;
        for (const PdfPage& page : pages) {
            const PdfWord* company = page.find("Confecções");
            QVERIFY(company && qAbs(company->box.left() - 10) <= Tolerance &&
                    qAbs(company->box.center().y() - 13) <= Tolerance);
            for (const PdfWord& word : page.words) {
                // The length check keeps out the other words starting with P, such as "Produto" in
                // captions and descriptions.
                if (word.text.startsWith(u'P') && word.text.size() == 4)
                    codes << word.text;
            }
        }
        QCOMPARE(codes.size(), 100);
        QCOMPARE(codes.first(), QStringLiteral("P001"));
        QCOMPARE(codes.last(), QStringLiteral("P100"));
        int titles = 0, outputHeaders = 0, inputHeaders = 0;
        for (const PdfPage& page : pages) {
            titles += page.findAll("Quindelmar").size();
            outputHeaders += page.findAll("Qtd(saída)").size();
            inputHeaders += page.findAll("Unidade(Entrada)").size();
        }
        QCOMPARE(titles, 1);
        QCOMPARE(outputHeaders, 1);
        QCOMPARE(inputHeaders, 1);
        QVERIFY(pages[0].find("P037") && !pages[0].find("P038"));
        // A new page goes on right below its page header, without the block header.
        const PdfWord* first2 = pages[1].find("P038");
        QVERIFY(first2);
        // 20.64 mm is the height of the page header, so the first line sits where the title stood
        // on page one, with its middle at 33.59 mm. Without title and block header this page holds
        // 42 lines, P038 to P079.
        QVERIFY(qAbs(first2->box.center().y() - (PageHeaderTop + 20.64 + 2.95)) <= Tolerance);
        QVERIFY(pages[1].find("P079") && pages[2].find("P080"));
        // One total, after the last line.
        const PdfWord* last = pages[2].find("P100");
        // The band is taken relative to the last line's own box, so it holds only what prints
        // directly below P100.
        const QStringList footer = pages[2].wordsBetween(last->box.bottom() + 2, last->box.bottom() + 8);
        // Compared twice: with the sum formatted by the program's own function, and with the
        // literal text, which would also catch a change in that function or in the separators.
        QCOMPARE(footer, QStringList({formatNumber("%n", total)}));
        QCOMPARE(footer, QStringList({"5.050,00"}));
    }
};

QTEST_MAIN(TestFormulaReport)
#include "tst_formulareport.moc"
