// The printed values on every database kind, read back from the PDF: masks under both
// separator settings, line costs from the absolute quantity, the total, missing values.
#include "ReportFixture.h"

#include "platform/text/NumberFormat.h"

using namespace plat;
using testsupport::DbKind;
using testsupport::PdfPage;

namespace {

// The sum is 60.27, so the five lines start at 60.27, 66.36, 72.45, 78.54 and 84.63, and the
// footer at 90.72. A different height above the first line shifts every strip the test reads.
constexpr double FirstLineTop = 10 + 20.64 + 23.81 + 5.82;
constexpr double LineHeight = 6.09;

// Transformation 00001 gets its total from the absolute quantity times the price: 2.5 x 4 = 10 and
// 1234.5 x 1000 = 1,234,500, with zero for the inactive product, the unknown one and the row
// inserted without a quantity. The ENSA '1' row is printed below the total and adds nothing to it.
// Transformation 00002 has a single line worth 1 x 4 = 4.
QStringList fixture() {
    return {companySql(),
            productSql("000010", "Linha", 4.0),
            productSql("000020", "Tecido", 1000.0),
            productSql("000030", "Camisa", 28.0),
            productSql("000040", "Inativo", 9.0, "T", "T"),
            headerSql("00001", "Camisa"),
            headerSql("00002", "Outra"),
            lineSql("00001", "000010", -2.5),
            lineSql("00001", "000020", -1234.5),
            lineSql("00001", "000040", -3), // inactive: no description, no cost
            lineSql("00001", "999999", -1), // not in the catalogue
            QStringLiteral(
                "INSERT INTO FormulacaoConfig2 (Chave, Produto, ENSA) VALUES ('00001', '000010', '2')"),
            QStringLiteral(
                "INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA, Unidade, Percentual) "
                "VALUES ('00001', '000030', 1, '1', 1234, 99.995)"),
            lineSql("00002", "000010", -1)};
}

} // namespace

class TestReportValues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }

    // The test reads `rows` by position: 0 to 4 are the lines, 5 the total, 6 the row under the
    // footer. That last row has 99.995 in the database and expects it rounded to 100,00. Both data
    // rows hold the same figures and differ only in separators.
    void printedValues_data() {
        QTest::addColumn<QChar>("thousands");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("comma decimals")
            << QChar('.') << QChar(',')
            << QList<QStringList>{{"000010", "Linha", "-2,50000", "4,00", "10,00"},
                                  {"000020", "Tecido", "-1.234,50000", "1.000,00", "1.234.500,00"},
                                  {"000040", "-3,00000", "0,00", "0,00"},
                                  {"999999", "-1,00000", "0,00", "0,00"},
                                  {"000010", "Linha", "0,00000", "4,00", "0,00"},
                                  {"1.234.510,00"},
                                  {"000030", "Camisa", "1.234", "1,000", "100,00"}};
        QTest::newRow("point decimals")
            << QChar(',') << QChar('.')
            << QList<QStringList>{{"000010", "Linha", "-2.50000", "4.00", "10.00"},
                                  {"000020", "Tecido", "-1,234.50000", "1,000.00", "1,234,500.00"},
                                  {"000040", "-3.00000", "0.00", "0.00"},
                                  {"999999", "-1.00000", "0.00", "0.00"},
                                  {"000010", "Linha", "0.00000", "4.00", "0.00"},
                                  {"1,234,510.00"},
                                  {"000030", "Camisa", "1,234", "1.000", "100.00"}};
    }
    void printedValues() {
        QFETCH_GLOBAL(DbKind, kind);
        QFETCH(QChar, thousands);
        QFETCH(QChar, decimal);
        QFETCH(QList<QStringList>, rows);
        // Has to come before the report is printed and stays in force for formatNumber() further
        // down; each data row sets it again, so nothing carries over from the previous one.
        setFormatSettings({thousands, decimal, QStringLiteral("R$")});
        ReportFixture f(kind, fixture());
        const QList<PdfPage> pages = f.pdf();
        QCOMPARE(pages.size(), 1);
        const PdfPage& p = pages[0];
        // Lines of one transformation in the database's order among equal keys: compare as sets.
        QList<QStringList> lines;
        for (int i = 0; i < 5; ++i)
            lines << p.wordsBetween(FirstLineTop + i * LineHeight, FirstLineTop + (i + 1) * LineHeight);
        QList<QStringList> expected = rows.mid(0, 5);
        // Both sides get the same lexical order, and the two lines of product 000010 are told
        // apart by their quantity.
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(lines, expected);
        const double footer = FirstLineTop + 5 * LineHeight;
        QCOMPARE(p.wordsBetween(footer, footer + 8.47), rows[5]);
        // The footer's 8.47 and a further gap of 5.82 give 90.72 + 8.47 + 5.82 = 105.01.
        const double input = footer + 8.47 + 5.82;
        QCOMPARE(p.wordsBetween(input, input + LineHeight), rows[6]);
        QCOMPARE(TotalRelatorio, 1234510.0);

        // Another transformation: the total starts again from zero.
        f.w().TTransformacao.next();
        const QList<PdfPage> other = f.pdf(QStringLiteral("other.pdf"));
        // formatNumber() follows the separators set above, so one expectation serves both data
        // rows: 4,00 or 4.00. A total carried over from the first run would make the check below
        // see 1234514.
        QCOMPARE(other[0].wordsBetween(FirstLineTop, FirstLineTop + LineHeight).last(),
                 formatNumber(QStringLiteral("%n"), 4.0));
        QCOMPARE(TotalRelatorio, 4.0);
    }
};

QTEST_MAIN(TestReportValues)
#include "tst_reportvalues.moc"
