// The product finder over generated catalogues, each figure beside its floor: the same SQL
// texts run with QtSql alone in the same run. F2 to the finder shown with its first screen,
// every search and reset, the stock and reservation lookups, memory per row read and over
// 20 uses, scrolling page by page and to the end.
// Usage: bench_finder [products ...]   (default: 1000 100000 1000000)
#include "finder/FProdutosQuindelmar.h"
#include "platform/data/Database.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Guard.h"
#include "schema/DemoData.h"
#include "schema/Tables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <unistd.h>

using namespace plat;

namespace {

constexpr double Target = 1.5;

double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// The best of `runs` timings of `action`, in milliseconds.
double best(int runs, const std::function<void()>& action) {
    double result = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        action();
        result = std::min(result, msSince(t));
    }
    return result;
}

size_t allocated() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mapped ones
}

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void ratioLine(const char* what, double measured, double floor) {
    const double ratio = floor > 0 ? measured / floor : 0;
    std::printf("  %-34s %9.2f ms   floor %9.2f ms   ratio %5.2f %s\n", what, measured, floor, ratio,
                ratio <= Target ? "" : "(above 1.5)");
}

QString ean13(int number) {
    const QString digits = QStringLiteral("789%1").arg(number, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

// Raw QtSql: runs `sql` and reads up to `rows` rows (all when negative), every column;
// `stop` ends the reading at the first row it accepts (that row included). Returns the text
// bytes read.
size_t rawRead(const QString& sql, int rows, const std::function<bool(const QSqlQuery&)>& stop = {}) {
    QSqlQuery q(TDatabase::byName(QStringLiteral("Confeccao")).connection());
    q.setForwardOnly(true);
    q.exec(sql);
    const int columns = q.record().count();
    size_t text = 0;
    for (int n = 0; (rows < 0 || n < rows) && q.next(); ++n) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            if (v.metaType().id() == QMetaType::QString)
                text += 2 * size_t(v.toString().size());
        }
        if (stop && stop(q))
            break;
    }
    return text;
}

// A finder window as F2 makes one (the modal show aside): created, its design filter cleared,
// shown, its grid painted.
std::unique_ptr<TFProdutosQuindelmar> openFinder() {
    auto finder = std::make_unique<TFProdutosQuindelmar>();
    guarded([&] { finder->FormCreate(); });
    finder->QProdutos.setFiltered(false);
    finder->QProdutos.setFilter(QString());
    finder->show();
    finder->DBGProdutos->viewport()->grab();
    return finder;
}

void paint(TFProdutosQuindelmar& finder) {
    finder.DBGProdutos->viewport()->grab();
}

class Run {
public:
    explicit Run(int products) : m_products(products) {}

    void all() {
        std::printf("\n== %d products\n", m_products);
        UltimoProduto.clear(); // the program's first use of the finder
        f2();
        twentyUses();
        f2Remembered();
        UltimoProduto.clear();
        searches();
        UltimoProduto.clear();
        lookups();
        memoryPerRow();
        scrolling();
    }

private:
    QString code(int number) const {
        return QStringLiteral("%1").arg(number, std::max(6, int(QString::number(m_products).size())), 10,
                                        QLatin1Char('0'));
    }

    void f2() {
        TFProdutosQuindelmar design; // the SQL texts, without the creation step
        const QString estoque = design.QEstoque.sql().join(QLatin1Char('\n'));
        const QString reservas = design.QReservas.sql().join(QLatin1Char('\n'));
        const QString produtos = design.QProdutos.sql().join(QLatin1Char('\n'));
        int screen = 0;
        const double finder = best(3, [&] {
            const auto f = openFinder();
            screen = f->DBGProdutos->visibleRowCount();
        });
        const double floor = best(3, [&] {
            rawRead(estoque, -1);
            rawRead(reservas, -1);
            rawRead(produtos, screen);
            rawRead(produtos, screen);
        });
        ratioLine("F2 to the shown finder", finder, floor);
        // Where the time goes: the window's construction holds no data read.
        double construction = 1e300, creation = 1e300, shown = 1e300;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            auto f = std::make_unique<TFProdutosQuindelmar>();
            const double a = msSince(t);
            guarded([&] { f->FormCreate(); });
            const double b = msSince(t);
            f->QProdutos.setFiltered(false);
            f->QProdutos.setFilter(QString());
            f->show();
            paint(*f);
            const double c = msSince(t);
            construction = std::min(construction, a);
            creation = std::min(creation, b - a);
            shown = std::min(shown, c - b);
        }
        std::printf("    of which: window construction %.2f ms, creation step %.2f ms, show step and "
                    "first paint %.2f ms\n",
                    construction, creation, shown);
    }

    // F2 when the product remembered from the last use stands halfway down the list: the
    // creation and show steps each read the list down to it. The floor steps the raw result
    // to it twice, beside the two summaries.
    void f2Remembered() {
        TFProdutosQuindelmar design;
        const QString estoque = design.QEstoque.sql().join(QLatin1Char('\n'));
        const QString reservas = design.QReservas.sql().join(QLatin1Char('\n'));
        const QString produtos = design.QProdutos.sql().join(QLatin1Char('\n'));
        int halfway = 0;
        QString remembered;
        rawRead(produtos, -1, [&](const QSqlQuery& q) {
            remembered = q.value(1).toString();
            return ++halfway >= m_products / 2;
        });
        UltimoProduto = remembered;
        int row = -1;
        const double finder = best(3, [&] {
            const auto f = openFinder();
            row = f->QProdutos.recNo();
        });
        auto isRemembered = [&](const QSqlQuery& q) { return q.value(1).toString() == remembered; };
        const double floor = best(3, [&] {
            rawRead(estoque, -1);
            rawRead(reservas, -1);
            rawRead(produtos, -1, isRemembered);
            rawRead(produtos, -1, isRemembered);
        });
        ratioLine("F2, remembered product halfway", finder, floor);
        if (row + 1 != halfway)
            std::printf("    (current row %d, expected %d)\n", row, halfway - 1);
    }

    // One search: `act` changes a box and runs its handler (the reopen and the re-location),
    // best of three runs; the floor runs the SQL text the query holds afterwards and reads
    // as many rows as the search has read. The paint that follows is timed apart.
    void search(const char* what, TFProdutosQuindelmar& f, const std::function<void()>& act) {
        const double measured = best(3, act);
        QElapsedTimer t;
        t.start();
        paint(f);
        m_paints += msSince(t);
        ++m_paintCount;
        const QString sql = f.QProdutos.sql().join(QLatin1Char('\n'));
        const int rows = f.QProdutos.fetchedCount();
        const double floor = best(3, [&] { rawRead(sql, rows); });
        ratioLine(what, measured, floor);
    }

    void searches() {
        const auto f = openFinder();
        QChar enter;
        auto press = [&](TEdit* box, const QString& text, void (TFProdutosQuindelmar::*handler)(QChar&)) {
            box->setText(text);
            enter = QChar(13);
            ((*f).*handler)(enter);
        };
        search("description, two words", *f, [&] {
            press(f->ELocalizar, QStringLiteral("Camisa algodão"), &TFProdutosQuindelmar::ELocalizarKeyPress);
        });
        search("reset description", *f, [&] {
            f->ELocalizar->clear();
            f->ELocalizarChange();
        });
        search("reference", *f,
               [&] { press(f->EAuxiliar, QStringLiteral("K-0"), &TFProdutosQuindelmar::EAuxiliarKeyPress); });
        search("reset reference", *f, [&] {
            f->EAuxiliar->clear();
            f->EAuxiliarChange();
        });
        search("application", *f, [&] {
            press(f->EAplicacao, QStringLiteral("Jeanswear"), &TFProdutosQuindelmar::EAplicacaoKeyPress);
        });
        search("reset application", *f, [&] {
            f->EAplicacao->clear();
            f->EAplicacaoChange();
        });
        const int middle = std::max(1, m_products / 2);
        search("bar code", *f,
               [&] { press(f->ECodigoBarras, ean13(middle), &TFProdutosQuindelmar::ECodigoBarrasKeyPress); });
        f->ELocalizar->setText(QStringLiteral("x"));
        f->ELocalizar->clear(); // drops the bar-code condition

        // The code search: the reopen by code, then the locate of a code in the middle.
        const QString wanted = code(middle).left(code(middle).size() - 1); // a prefix
        QElapsedTimer t;
        t.start();
        press(f->EReferencia, wanted, &TFProdutosQuindelmar::EReferenciaKeyPress);
        const double measured = msSince(t);
        const QString sql = f->QProdutos.sql().join(QLatin1Char('\n'));
        const double floor = best(3, [&] {
            rawRead(sql, -1, [&](const QSqlQuery& q) {
                return q.value(1).toString().startsWith(wanted, Qt::CaseInsensitive);
            });
        });
        ratioLine("code, locate in the middle", measured, floor);
        std::printf("    (found at row %d; the first paint of a list after a search: %.2f ms on average)\n",
                    f->QProdutos.recNo(), m_paints / std::max(1, m_paintCount));
        f->close();
    }

    void lookups() {
        const auto f = openFinder();
        // Read both summaries to their end once (a product without stock does that).
        f->QEstoque.findRow(*f->QEstoqueProduto, QStringLiteral("none"));
        f->QReservas.findRow(*f->QReservasProduto, QStringLiteral("none"));
        QStringList codes;
        for (int i = 0; i < 10000; ++i)
            codes << code(1 + int((qint64(i) * 7919) % m_products));
        int found = 0;
        const double ms = best(3, [&] {
            found = 0;
            for (const QString& c : codes) {
                found += f->QEstoque.findRow(*f->QEstoqueProduto, c) >= 0;
                found += f->QReservas.findRow(*f->QReservasProduto, c) >= 0;
            }
        });
        std::printf("  lookups of Estoque and Reservas      %9.1f ns per product (%d of %d found)\n",
                    ms * 1e6 / codes.size(), found, int(2 * codes.size()));
        f->close();
    }

    void memoryPerRow() {
        const auto f = openFinder();
        const int wanted = std::min(m_products, 100000);
        f->QProdutos.close();
        malloc_trim(0);
        const size_t before = allocated();
        f->QProdutos.open();
        f->QProdutos.moveBy(wanted - 1);
        const size_t after = allocated();
        const int rows = f->QProdutos.fetchedCount();
        const size_t text = rawRead(f->QProdutos.sql().join(QLatin1Char('\n')), rows);
        std::printf("  memory beyond the text, %6d rows  %9.0f bytes per row (target <= 300)\n", rows,
                    (double(after) - double(before) - double(text)) / rows);
        f->close();
    }

    void twentyUses() {
        std::vector<std::unique_ptr<TFProdutosQuindelmar>> hidden;
        hidden.push_back(openFinder()); // warm-up
        hidden.back()->close();
        malloc_trim(0);
        const double before = residentMb();
        bool closed = true;
        for (int use = 0; use < 20; ++use) {
            hidden.push_back(openFinder());
            hidden.back()->close();
            closed = closed && !hidden.back()->QProdutos.active();
        }
        malloc_trim(0);
        const double after = residentMb();
        std::printf("  20 uses: resident %+7.2f MB (target < 5), product queries of hidden windows %s\n",
                    after - before, closed ? "closed" : "OPEN");
    }

    // Pages down and back, each page moved, its messages handled and painted.
    struct Pages {
        double average = 0;
        double worst = 0;
    };
    static Pages page(TFProdutosQuindelmar& f, int count, int direction) {
        Pages result;
        const int rows = f.DBGProdutos->visibleRowCount();
        for (int i = 0; i < count; ++i) {
            QElapsedTimer t;
            t.start();
            f.QProdutos.moveBy(direction * rows);
            QApplication::processEvents();
            paint(f);
            const double ms = msSince(t);
            result.worst = std::max(result.worst, ms);
            result.average += ms / count;
        }
        return result;
    }

    void scrolling() {
        UltimoProduto.clear();
        auto f = openFinder();
        const Pages down = page(*f, 200, 1);
        QElapsedTimer t;
        t.start();
        f->QProdutos.last();
        QApplication::processEvents();
        paint(*f);
        const double end = msSince(t);
        const Pages back = page(*f, 20, -1);
        const double floor = best(1, [&] { rawRead(f->QProdutos.sql().join(QLatin1Char('\n')), -1); });
        std::printf(
            "  scrolling from the top: 200 pages of %d rows, %.2f ms per page (worst %.2f); to the end "
            "%.1f ms (floor, the whole result raw: %.1f ms); pages back at the end %.2f ms (worst %.2f)\n",
            f->DBGProdutos->visibleRowCount(), down.average, down.worst, end, floor, back.average,
            back.worst);
        f->close();

        // Around the product remembered halfway down the list.
        QString remembered;
        int halfway = 0;
        rawRead(f->QProdutos.sql().join(QLatin1Char('\n')), -1, [&](const QSqlQuery& q) {
            remembered = q.value(1).toString();
            return ++halfway >= m_products / 2;
        });
        UltimoProduto = remembered;
        f = openFinder();
        const Pages around = page(*f, 40, 1);
        const Pages before = page(*f, 80, -1);
        std::printf(
            "  scrolling from a product halfway: 40 pages down %.2f ms per page (worst %.2f), 80 back "
            "%.2f ms (worst %.2f)\n",
            around.average, around.worst, before.average, before.worst);
        f->close();
        UltimoProduto.clear();
    }

    int m_products;
    double m_paints = 0;
    int m_paintCount = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    DialogScript dialogs; // an error box would stop the run: it is recorded instead
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLatin1(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {1000, 100000, 1000000};

    for (int products : counts) {
        QTemporaryDir dir;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-setup"));
            db.setDatabaseName(dir.filePath(QStringLiteral("dados.db")));
            db.open();
            QElapsedTimer fill;
            fill.start();
            schema::createTables(db, SqlDbms::SQLite);
            schema::fillDemo(db, SqlDbms::SQLite, products);
            std::printf("\ndemo data: %d products in %.1f s\n", products, fill.elapsed() / 1000.0);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
        {
            TDatabase database(QStringLiteral("Confeccao"));
            database.params() << QStringLiteral("PATH=") + dir.path();
            database.open();
            Run(products).all();
        }
        for (const ShownDialog& shown : dialogs.shown())
            std::printf("  ERROR BOX: %s\n", qPrintable(shown.text));
        dialogs.clear();
    }
    return 0;
}
