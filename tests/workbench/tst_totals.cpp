// Header totals: recomputed after a line is stored or deleted, after a header move and
// at opening; shown with the system's separators.
#include "WorkbenchFixture.h"

#include "platform/text/NumberFormat.h"

using namespace plat;
using testsupport::DbKind;

class TestTotals : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

    static QStringList fixture() {
        return {productSql("000010", "Linha", 10.0),
                productSql("000020", "Agulha", 4.0),
                productSql("000030", "Botão inativo", 99.0, "T", "T"),
                headerSql("00001"),
                headerSql("00002"),
                headerSql("00003"),
                lineSql("00001", "000010", -2),
                lineSql("00001", "000020", -0.5),
                lineSql("00001", "000010", 5, "1"),
                lineSql("00002", "000030", -3),
                lineSql("00002", "999999", -1),
                lineSql("00003", "000010", 2.5)};
    }

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }

    void separators_data() {
        QTest::addColumn<QChar>("thousands");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::newRow("comma decimals") << QChar('.') << QChar(',') << "2,500000"
                                        << "   22,00";
        QTest::newRow("point decimals") << QChar(',') << QChar('.') << "2.500000"
                                        << "   22.00";
    }
    void separators() {
        QFETCH(QChar, thousands);
        QFETCH(QChar, decimal);
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        setFormatSettings({thousands, decimal, QStringLiteral("R$")});
        WorkbenchFixture f(kind(), fixture());
        QCOMPARE(QuantidadeTotal, 2.5);
        QCOMPARE(CustoTotal, 22.0);
        QCOMPARE(f.w().ETotal->caption(), quantity);
        QCOMPARE(f.w().LCusto->caption(), cost);
    }

    void followTheHeaderAndTheLines() {
        setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")});
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        // Inactive and missing products count their quantity, not their cost.
        w.TTransformacao.next();
        QCOMPARE(w.ETotal->caption(), QStringLiteral("4,000000"));
        QCOMPARE(w.LCusto->caption(), QStringLiteral("    0,00"));
        // A quantity stored positive by another program makes the totals negative.
        w.TTransformacao.next();
        QCOMPARE(w.ETotal->caption(), QStringLiteral("-2,500000"));
        QCOMPARE(w.LCusto->caption(), QStringLiteral("  -25,00"));
        // Storing a line recomputes, and the cursor is back on the first line.
        w.TTransformacao.first();
        w.TFormulacao1.append();
        w.TFormulacao1Produto->setAsString("000020");
        w.TFormulacao1Quantidade->setAsFloat(1234.5 - 2.5);
        w.TFormulacao1.post();
        QCOMPARE(w.ETotal->caption(), QStringLiteral("1.234,500000"));
        QCOMPARE(w.LCusto->caption(), QStringLiteral("4.950,00"));
        QCOMPARE(w.ETotal->lines(), QStringList{"1.234,500000"}); // one line, not "1." and the rest
        QCOMPARE(w.LCusto->lines(), QStringList{"4.950,00"});
        QCOMPARE(w.TFormulacao1.recNo(), 0);
        // Deleting a line recomputes at once.
        w.TFormulacao1.last();
        w.TFormulacao1.deleteRecord();
        QCOMPARE(w.ETotal->caption(), QStringLiteral("2,500000"));
        QCOMPARE(CustoTotal, 22.0);
        // A new header has no lines.
        w.TTransformacao.insert();
        QCOMPARE(w.ETotal->caption(), QStringLiteral("0,000000"));
        QCOMPARE(w.LCusto->caption(), QStringLiteral("    0,00"));
    }
};

QTEST_MAIN(TestTotals)
#include "tst_totals.moc"
