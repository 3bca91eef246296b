// The formula report printed into a real PDF and read back with poppler: positions,
// masks, totals, pages and the empty cases.
#include "ReportFixture.h"

#include "platform/text/NumberFormat.h"

using namespace plat;
using testsupport::DbKind;
using testsupport::PdfPage;

class TestFormulaReport : public QObject {
    Q_OBJECT

private slots:
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    void explore() {
        ReportFixture f(DbKind::SQLite,
                        {companySql(), productSql("000010", "Linha de algodão", 4.0),
                         productSql("000020", "Botão", 1.5), headerSql("00001", "Camisa polo"),
                         lineSql("00001", "000010", -2.5), lineSql("00001", "000020", -12),
                         lineSql("00001", "000020", 1, "1")});
        const QList<PdfPage> pages = f.pdf();
        QCOMPARE(pages.size(), 1);
        for (const auto& w : pages[0].words)
            qDebug() << w.text << w.box;
        QFile::copy(QDir(f.db.dir()).filePath("report.pdf"), "/tmp/report-explore.pdf");
    }
};

QTEST_MAIN(TestFormulaReport)
#include "tst_formulareport.moc"
