// Produces the formula report of a formula with many output lines and prints it into a
// PDF, beside the floor: the same texts and frames drawn straight with QPainter into a
// QPdfWriter. Usage: bench_report [lines] (1000).
#include "platform/forms/Dialogs.h"
#include "platform/reports/PagePainter.h"
#include "platform/text/NumberFormat.h"
#include "report/FRel_Formulas2.h"
#include "schema/Tables.h"
#include "workbench/FFormula02.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace plat;

namespace {

// Times the formula report against a hand-drawn equivalent, using Line records as the data for
// both. fill writes the records to a temporary database beside an ini file, while Floor draws the
// same values from memory. Each of the seven runs prepares the report, prints it to PDF and calls
// Floor::draw, with a separate timing for each, and the medians are compared. Floor repeats texts
// that fill stores, such as the company data, so the two must be changed together.
struct Line {
    QString product;
    QString description;
    double quantity;
    double cost;
};

void fill(const QString& dir, const std::vector<Line>& lines) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-setup");
    db.setDatabaseName(QDir(dir).filePath("dados.db"));
    db.open();
    schema::createTables(db, SqlDbms::SQLite);
    // One transaction covers all the inserts; without it SQLite would commit once per statement,
    // and each line takes two statements.
    db.transaction();
    QSqlQuery q(db);
    q.exec("INSERT INTO Cad_Empresa (RazaoSocial, Endereco, Bairro, Cidade, UF, CEP, Inscricao, CGC, Email, "
           "Fone) "
           "VALUES ('Confecções Serra Azul Ltda.', 'Rua dos Imigrantes, 1250', 'Distrito Industrial', "
           "'Caxias do Sul', 'RS', '95045-000', '029/0123456', '87.542.136/0001-01', "
           "'contato@serraazul.com.br', '(54)3222-1234')");
    q.exec("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('00001', 'Coleção de inverno')");
    QSqlQuery product(db), line(db);
    product.prepare(
        "INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Tabela, Inativo) VALUES (?, ?, ?, 'T', 'F')");
    line.prepare(
        "INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA) VALUES ('00001', ?, ?, '2')");
    for (const Line& l : lines) {
        product.addBindValue(l.product);
        product.addBindValue(l.description);
        product.addBindValue(l.cost);
        product.exec();
        line.addBindValue(l.product);
        line.addBindValue(l.quantity);
        line.exec();
    }
    // The single input row has ENSA '1' where the loop wrote '2', and it reuses product 000001, so
    // that product must be among the lines.
    q.exec("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA, Unidade, Percentual) "
           "VALUES ('00001', '000001', 1, '1', 0, 100)");
    db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("bench-setup");
    QFile ini(QDir(dir).filePath("Brivanta.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(("[BDados]\nTipo=Standard\nCaminho=" + dir + "\n").toUtf8());
}

// The floor: the report's texts and frames, drawn straight, from values in memory.
class Floor {
public:
    explicit Floor(const std::vector<Line>& lines) : m_lines(lines) {}

    int draw(const QString& path) {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Without page margins the origin is the paper's corner; the 10 mm border is added in the
        // coordinates themselves.
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(1200);
        QPainter p(&pdf);
        // At 1200 dots per inch this is about 47.24 units per millimetre, so 10 mm becomes 472.
        m_perMm = pdf.resolution() / 25.4;
        // The drawing helpers go through this pointer to a local painter, so they may run only
        // during draw.
        m_painter = &p;
        const QFont arial10 = font("Arial", 10), arial12 = font("Arial", 12),
                    times9 = font("Times New Roman", 9);
        QFont company = font("Arial", 14), title = font("Arial", 12);
        for (QFont* f : {&company, &title}) {
            f->setBold(true);
            f->setItalic(true);
            f->setUnderline(true);
        }
        const double columns[6] = {0, 25.4, 114.3, 139.7, 165.1, 189.4};
        int pages = 1;
        double y = pageHeader(company, arial10);
        p.setFont(title);
        text(70.9, y + 1.6, 50, 5, Qt::AlignLeft, "Quindelmar de produção");
        p.setFont(arial12);
        text(10, y + 13.5, 8, 5, Qt::AlignLeft, "DP:");
        text(17.9, y + 13.5, 23.8, 5, Qt::AlignLeft, "00001");
        text(58.7, y + 13.5, 22, 5, Qt::AlignLeft, "Descrição:");
        text(81.4, y + 13.5, 117.2, 5, Qt::AlignLeft, "Coleção de inverno");
        rule(y + 23.81);
        y += 23.81;
        p.setFont(times9);
        const char* captions[5] = {"Produto", "Descrição", "Qtd(saída)", "Custo", "Total"};
        for (int c = 0; c < 5; ++c)
            cell(columns[c], columns[c + 1], y, 5.8, Qt::AlignHCenter, captions[c]);
        y += 5.82;
        double total = 0;
        for (const Line& l : m_lines) {
            // 287 mm leaves 10 mm at the foot of an A4 page. The first line starts at 30.64 +
            // 23.81 + 5.82 = 60.27, so page one has room for 37 lines, and a later page, starting
            // at 30.64, has room for 42.
            if (y + 6.09 > 287) {
                pdf.newPage();
                ++pages;
                y = pageHeader(company, arial10);
                p.setFont(times9);
            }
            // The generated quantities are negative; the total uses their size while the cell
            // shows the sign. The first line has -0.5 at 1.37, which gives 0.685.
            const double lineCost = std::fabs(l.quantity) * l.cost;
            total += lineCost;
            cell(columns[0], columns[1], y, 5.9, Qt::AlignLeft, l.product);
            cell(columns[1], columns[2], y, 5.9, Qt::AlignLeft, l.description);
            cell(columns[2], columns[3], y, 5.9, Qt::AlignRight, formatFloat("#,##0.00000 ", l.quantity));
            cell(columns[3], columns[4], y, 5.9, Qt::AlignRight, formatFloat("#,##0.00", l.cost));
            cell(columns[4], columns[5], y, 5.9, Qt::AlignRight, formatNumber("%n", lineCost));
            y += 6.09;
        }
        cell(columns[4], columns[5], y, 5.8, Qt::AlignRight, formatNumber("%n", total));
        y += 8.47;
        // The input block: its header, the made product, its empty footer and the summary.
        const char* inputCaptions[5] = {"Produto", "Descrição", "Unidade(Entrada)", "Qtd(entrada)",
                                        "Percentual"};
        // Matches the input row from fill: unit 0, quantity 1, 100 percent. front() requires at
        // least one line.
        const QString inputLine[5] = {"000001", m_lines.front().description, "0 ", "1,000 ", "100,00 "};
        const Qt::Alignment inputAlign[5] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight,
                                             Qt::AlignRight};
        for (int row = 0; row < 2; ++row) {
            const double height = row == 0 ? 5.82 : 6.09;
            // With 1000 lines the last output page holds 39, the header row ends at 282.44, and
            // the product row no longer fits, so it opens page 25.
            if (y + height > 287) {
                pdf.newPage();
                ++pages;
                y = pageHeader(company, arial10);
                p.setFont(times9);
            }
            // Makes the cells 5.80 mm high in the header row (5.82 - 0.02) and 5.90 mm in the
            // product row (6.09 - 0.19).
            for (int c = 0; c < 5; ++c)
                cell(columns[c], columns[c + 1], y, height - 0.02 - 0.17 * row,
                     row == 0 ? Qt::AlignHCenter : inputAlign[c],
                     row == 0 ? QString::fromUtf8(inputCaptions[c]) : inputLine[c]);
            y += height;
        }
        p.end();
        return pages;
    }

private:
    // Goes through ReportFont so that family and size become a QFont by the report library's own
    // conversion.
    static QFont font(const char* family, double points) {
        ReportFont f;
        f.family = QString::fromLatin1(family);
        f.pointSize = points;
        return f.toQFont();
    }
    QRectF mm(double left, double top, double width, double height) const {
        return QRectF(left * m_perMm, top * m_perMm, width * m_perMm, height * m_perMm);
    }
    // Trailing spaces count towards the width, so right-aligned values such as "1,000 " end a
    // space short of the edge.
    void text(double left, double top, double width, double height, Qt::Alignment align, const QString& s) {
        m_painter->drawText(mm(left, top, width, height),
                            int(align | Qt::AlignVCenter) | Qt::TextIncludeTrailingSpaces, s);
    }
    // from and to are offsets from the 10 mm border. Column 0 gives a frame from 10 to 35.4 mm,
    // with its text inset by 0.2 mm on each side.
    void cell(double from, double to, double top, double height, Qt::Alignment align, const QString& s) {
        m_painter->setPen(QPen(Qt::black, 0.2 * m_perMm));
        m_painter->drawRect(mm(10 + from, top, to - from, height));
        text(10 + from + 0.2, top + 0.2, to - from - 0.4, height - 0.4, align, s);
    }
    void rule(double y) {
        m_painter->setPen(QPen(Qt::black, 0.3 * m_perMm));
        m_painter->drawLine(QPointF(10 * m_perMm, y * m_perMm), QPointF(200 * m_perMm, y * m_perMm));
    }
    // Draws the company block and returns the height at which content may begin. It resets the pen
    // to black after the blue name but leaves arial10 as the current font, so callers must set
    // their own again.
    double pageHeader(const QFont& company, const QFont& arial10) {
        QPainter& p = *m_painter;
        p.setFont(company);
        p.setPen(Qt::blue);
        text(10, 10, 165.1, 6, Qt::AlignLeft, "Confecções Serra Azul Ltda.");
        p.setFont(arial10);
        p.setPen(Qt::black);
        const struct {
            double left, top, width;
            const char* s;
        } items[] = {{0.0, 8.5, 73.0, "Rua dos Imigrantes, 1250"},
                     {72.5, 8.5, 5, " - "},
                     {77.9, 8.5, 42.5, "Distrito Industrial"},
                     {120.1, 8.5, 5, " - "},
                     {125.3, 8.5, 34.1, "Caxias do Sul"},
                     {159.0, 8.5, 5, " - "},
                     {164.3, 8.5, 8.7, "RS"},
                     {-0.3, 13.5, 12, "EMail:"},
                     {11.9, 13.5, 57.8, "contato@serraazul.com.br"},
                     {70.9, 13.5, 10, "CGC:"},
                     {84.7, 13.5, 40.9, "87.542.136/0001-01"},
                     {125.1, 13.5, 18, "Inscrição:"},
                     {143.9, 13.5, 40.9, "029/0123456"}};
        for (const auto& item : items)
            text(10 + item.left, 10 + item.top, item.width, 4.2, Qt::AlignLeft, QString::fromUtf8(item.s));
        rule(30.64);
        return 30.64;
    }

    // A reference, so the vector must outlive this object.
    const std::vector<Line>& m_lines;
    QPainter* m_painter = nullptr;
    double m_perMm = 1;
};

// Sorts its own copy and takes the middle: index 3 of seven values. The vector must not be empty,
// and an even count yields the upper middle.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which picks the platform plugin; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000;
    // Gives the decimal comma that Floor's fixed texts, such as "100,00 ", already contain.
    setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")});
    std::vector<Line> lines;
    // Quantities cycle between -0.25 and -10, costs between 1.00 and 36.52. Codes are padded to
    // six digits, so the first is the 000001 that fill's input row names.
    for (int i = 1; i <= count; ++i)
        lines.push_back({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                         QStringLiteral("Tecido de algodão número %1 para a coleção").arg(i),
                         -0.25 * (i % 40 + 1), 1.0 + (i % 97) * 0.37});
    QTemporaryDir dir;
    fill(dir.path(), lines);
    // The ini file and database are in this directory, which becomes current before the forms are
    // created.
    QDir::setCurrent(dir.path());

    DialogScript quiet; // no message box may wait for a click here
    TFFormula02 window;
    window.FormCreate();
    TFRel_Formulas2 report;
    report.TEmpresa.open();
    QPrinter& printer = report.QRFormulas.printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString reportPdf = dir.filePath("report.pdf"), floorPdf = dir.filePath("floor.pdf");
    printer.setOutputFileName(reportPdf);

    Floor floor(lines);
    std::vector<double> produce, print, direct;
    int pages = 0, floorPages = 0;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        // produced lives until the iteration ends, so freeing its pages falls outside all three
        // timings.
        const ReportPages produced = report.QRFormulas.prepare();
        produce.push_back(t.nsecsElapsed() / 1e6);
        pages = produced.pageCount();
        t.restart();
        report.QRFormulas.print(); // production and PDF, as "Imprimir" does it
        print.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        floorPages = floor.draw(floorPdf);
        direct.push_back(t.nsecsElapsed() / 1e6);
    }
    const double printMs = median(print), floorMs = median(direct);
    std::printf("output lines:            %d\n", count);
    std::printf("pages:                   %d (floor %d)\n", pages, floorPages);
    std::printf("production alone:        %.1f ms\n", median(produce));
    std::printf("report into PDF:         %.1f ms (production, progress window and drawing)\n", printMs);
    std::printf("floor, QPainter to PDF:  %.1f ms\n", floorMs);
    std::printf("ratio report/floor:      %.2f (target <= 2.00)\n", printMs / floorMs);
    std::printf("PDF sizes:               report %lld bytes, floor %lld bytes\n", QFileInfo(reportPdf).size(),
                QFileInfo(floorPdf).size());
    return 0;
}
