// Opens the catalogue view over a generated catalogue and compares it with stepping
// through the same SELECT with QtSql alone. Usage: bench_catalogue [products] (100000).
#include "platform/data/Database.h"
#include "platform/data/Table.h"
#include "schema/DemoData.h"
#include "schema/Tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

using namespace plat;

namespace {

// Measures how much slower and larger an opened TTable is than a bare read of the same rows. It
// fills a temporary SQLite catalogue, closes that setup connection, then reopens the data through
// TDatabase, where the QSqlQuery loop and the table each run three times and keep their fastest
// time. The query loop also adds up the text size, which is later subtracted from the heap growth
// of the last open. kFields serves both sides, so they fetch the same columns.
const QStringList kFields = {"Produto", "Descricao", "Grosso",  "Preco_Tabela", "Liquido",  "Bruto", "Codigo",
                             "Tabela",  "UCompra",   "Grupo",   "ICMS",         "ICMS2",    "CF",    "IPI",
                             "ST",      "Garantia",  "Unidade", "Inativo",      "Promocao", "Custo"};

void declareCatalogue(TTable& t) {
    t.setTableName("Cad_Produtos");
    // The filter and the index order repeat the WHERE and ORDER BY of the raw SELECT in main;
    // change them together.
    t.setFilter("Inativo = 'F'");
    t.setIndexFieldNames("Descricao");
    const TFieldType types[] = {
        TFieldType::String,   TFieldType::String, TFieldType::Currency, TFieldType::Currency,
        TFieldType::Float,    TFieldType::Float,  TFieldType::String,   TFieldType::String,
        TFieldType::DateTime, TFieldType::String, TFieldType::Float,    TFieldType::Float,
        TFieldType::String,   TFieldType::Float,  TFieldType::String,   TFieldType::Integer,
        TFieldType::String,   TFieldType::String, TFieldType::String,   TFieldType::Currency};
    // Parallel to kFields and types by position: entry 1 is Descricao, a String of size 50. The
    // loop runs over kFields, so a new field needs an entry in both arrays.
    const int sizes[] = {15, 50, 0, 0, 0, 0, 15, 1, 0, 4, 0, 0, 8, 0, 3, 0, 10, 1, 1, 0};
    for (int i = 0; i < kFields.size(); ++i)
        t.addField(kFields[i], types[i], sizes[i]);
}

size_t allocated() {
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int products = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    {
        // The block ends this handle's life before removeDatabase, which warns about a connection
        // still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-setup");
        db.setDatabaseName(dir.filePath("dados.db"));
        db.open();
        QElapsedTimer fill;
        fill.start();
        schema::createTables(db, SqlDbms::SQLite);
        schema::fillDemo(db, SqlDbms::SQLite, products);
        std::printf("demo data: %d products in %.1f s\n", products, fill.elapsed() / 1000.0);
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-setup");

    TDatabase database("Confeccao");
    database.params() << "PATH=" + dir.path();
    database.open();

    const QString sql =
        "SELECT " + kFields.join(", ") + " FROM Cad_Produtos WHERE (Inativo = 'F') ORDER BY Descricao";
    double rawBest = 1e18;
    size_t textBytes = 0;
    int rows = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(database.connection());
        // Forward-only reading lets the driver skip caching rows, which keeps this baseline cheap.
        q.setForwardOnly(true);
        q.exec(sql);
        size_t text = 0;
        int n = 0;
        while (q.next()) {
            for (int i = 0; i < kFields.size(); ++i) {
                const QVariant v = q.value(i);
                // Counts two bytes per UTF-16 unit, so a six-letter value adds 12; numbers stay
                // out of the sum.
                if (v.metaType().id() == QMetaType::QString)
                    text += 2 * size_t(v.toString().size());
            }
            ++n;
        }
        rawBest = std::min(rawBest, double(t.nsecsElapsed()));
        textBytes = text;
        rows = n;
    }

    double openBest = 1e18;
    size_t overhead = 0;
    for (int run = 0; run < 3; ++run) {
        TTable catalogue("TProdutos");
        declareCatalogue(catalogue);
        malloc_trim(0);
        const size_t before = allocated();
        QElapsedTimer t;
        t.start();
        catalogue.open();
        openBest = std::min(openBest, double(t.nsecsElapsed()));
        // Taken after the clock is read, so the heap query adds nothing to the timing; the last
        // run's value stays.
        overhead = allocated() - before;
        if (run == 2) {
            // Lookups of 1,000 codes, as the line views make them.
            TField& key = catalogue.fieldByName("Produto");
            TField& cost = catalogue.fieldByName("Custo");
            QStringList codes; // spread over the catalogue, plus a few that are missing
            for (int i = 0; i < 990; ++i) {
                // Spreads the picks evenly: with 100000 rows, i = 1 gives row 101 and i = 989
                // gives row 99898. The 64-bit product avoids overflow on large catalogues.
                TDataSet::DisplayRow scope(catalogue, int(qint64(i) * catalogue.recordCount() / 990));
                codes << key.asString();
            }
            for (int i = 0; i < 10; ++i)
                codes << QStringLiteral("X%1").arg(i);
            QElapsedTimer l;
            l.start();
            double sum = 0;
            int found = 0;
            for (int i = 0; i < 1000; ++i) {
                const int row = catalogue.findRow(key, codes[i]);
                if (row >= 0) {
                    TDataSet::DisplayRow scope(catalogue, row);
                    sum += cost.asFloat();
                    ++found;
                }
            }
            std::printf("lookups: 1000 codes (%d found) in %.2f ms, index included\n", found,
                        l.nsecsElapsed() / 1e6);
            (void)sum;
        }
    }
    // Converted to double before subtracting, since size_t would wrap if the text outweighed the
    // growth. Growth of 50000000 bytes with 20000000 of text over 100000 rows gives 300.
    const double perRow = rows > 0 ? (double(overhead) - double(textBytes)) / rows : 0;
    std::printf("rows: %d\n", rows);
    std::printf("raw QtSql step-through: %.1f ms\n", rawBest / 1e6);
    std::printf("dataset open:           %.1f ms\n", openBest / 1e6);
    std::printf("ratio open/raw:         %.2f (target <= 1.50)\n", openBest / rawBest);
    std::printf("memory beyond text:     %.0f bytes per row (target < 300)\n", perRow);
    return 0;
}
