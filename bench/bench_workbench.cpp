// The main window over demo catalogues of 1,000 and 1,000,000 products, in one run:
//  - start-up to the shown and painted main window (application, connection, the opens of
//    the headers, the two line views and the catalogue view, first totals, first paint) and
//    the resident memory then, each measured in a process of its own;
//  - a move of the header cursor to a header with 200 lines (lines, lookups, totals), beside
//    the time of the same queries run with QtSql alone; on SQLite, and on Firebird when a
//    database is given;
//  - the description drop-down of a line opened and a typed prefix found.
// The window is the program's own TFFormula02 with its own catalogue view.
//
// Usage: bench_workbench [--dir DIR] [--firebird HOST:PATH]
//   DIR keeps the SQLite demo databases between runs (made when missing, which takes about
//   half a minute for a million products); default: a temporary directory.
//   HOST:PATH is a Firebird database made with
//   "quindelmar-schema create --firebird HOST:PATH --demo --products 1000000" (user and
//   password from ISC_USER and ISC_PASSWORD).
#include "platform/data/Database.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBGrid.h"
#include "report/FRel_Formulas2.h"
#include "schema/DemoData.h"
#include "schema/Tables.h"
#include "workbench/FFormula02.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

using namespace plat;

namespace {

// Goes into the SQL text with arg() in addBenchHeader and as a bound value in rawHeaderMove. The
// check after each move in measure compares the cursor's header with it too, so all three must
// agree on this one code.
const QString kBenchHeader = QStringLiteral("00004"); // the header of 200 lines the benchmark adds
constexpr int kLines = 200;
// An odd count gives median() a true middle value: of 15 sorted times it returns the one at index
// 7, with seven on either side.
constexpr int kMoves = 15;

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Linux gives the figure in kB, in a line such as "VmRSS:   123456 kB". Cutting the six characters
// of the label, trimming and taking the first word leaves 123456, which becomes 120.6 MB. The
// result is 0 when the file cannot be opened or has no such line.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The values come by copy, so sorting leaves the caller's list in the order measured. An even
// count gives the upper of the two middle values, and an empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// In a measuring process the message goes to standard error and the exit code is 1. runMeasure in
// the driver tests that code and repeats the text under the target's name, so a failure in the
// child also ends the driver.
[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "bench_workbench: %s\n", qPrintable(message));
    std::exit(1);
}

// For statements with no result to read. A failure ends the process and shows the statement beside
// the driver's error text.
void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(sql + QStringLiteral(": ") + q.lastError().text());
}

// Adds the header of 200 lines, over products spread across the catalogue, once.
void addBenchHeader(QSqlDatabase& db, int products) {
    // A database kept with --dir, or a Firebird one used before, already has the header. Adding it
    // again would double its lines to 400, and the test for kLines rows in measure would then stop
    // the run.
    QSqlQuery exists(db);
    exists.exec(
        QStringLiteral("SELECT COUNT(*) FROM Transformacao2 WHERE Transformacao = '%1'").arg(kBenchHeader));
    if (exists.next() && exists.value(0).toInt() > 0)
        return;
    // Product codes are zero-filled to this width, with six digits as the least: 1,000 products
    // give 6, and 1,000,000 give 7.
    const int width = std::max(6, int(QString::number(products).size()));
    // Header and lines go in as one transaction. A run that stops halfway commits nothing, so a
    // header found by the count above has its lines with it.
    db.transaction();
    run(db,
        QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('%1', 'Duzentas linhas')")
            .arg(kBenchHeader));
    QSqlQuery line(db);
    line.prepare(QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA, Unidade, "
                                "Percentual) VALUES (?, ?, ?, '2', 1, 0)"));
    for (int i = 0; i < kLines; ++i) {
        line.addBindValue(kBenchHeader);
        line.addBindValue(
            QStringLiteral("%1").arg(1 + (qint64(i) * 7919) % products, width, 10, QLatin1Char('0')));
        // Quantities run from -1 to -7 and start again.
        line.addBindValue(-1.0 - i % 7);
        if (!line.exec())
            fail(line.lastError().text());
    }
    db.commit();
}

// ---------------------------------------------------------------- the measuring process

// What a measuring process prints: one "name value" per line.
void report(const char* name, double value) {
    // runMeasure keeps the lines that split into exactly two words, so a name must hold no space.
    // The flush matters because measure ends with std::_Exit, which does not write out buffered
    // text.
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}

// The window's own line and lookup queries, run with QtSql alone.
double rawHeaderMove(TFFormula02& w) {
    // The query runs over the window's open connection, so the time holds no connecting and can be
    // set beside the window's own move.
    QSqlDatabase db = w.Database1.connection();
    const SqlDialect& dialect = w.Database1.dialect();
    // Each value is fetched and dropped, so that the time includes reading the columns and not
    // just stepping over the rows.
    auto readAll = [](QSqlQuery& q) {
        int rows = 0;
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                (void)q.value(i);
            ++rows;
        }
        return rows;
    };
    QElapsedTimer t;
    t.start();
    // The lines that addBenchHeader writes all have ENSA '2'. The round for '1' still pays for its
    // line query, as the window has two line views, and then normally finds no codes to look up.
    for (const char* ensa : {"2", "1"}) {
        QStringList codes;
        {
            // The inner block ends this query, and with it its result set, before the lookup
            // starts. Only the product codes live on.
            QSqlQuery lines(db);
            lines.setForwardOnly(true);
            lines.prepare(dialect.selectFirst(
                QStringLiteral("SELECT Chave2, Produto, Quantidade, ENSA, Unidade, Percentual, Chave FROM "
                               "FormulacaoConfig2 WHERE (ENSA = '%1') AND Chave = ? ORDER BY Chave, Chave2")
                    .arg(QLatin1String(ensa)),
                256));
            lines.addBindValue(kBenchHeader);
            lines.exec();
            while (lines.next()) {
                for (int i = 0; i < 7; ++i)
                    (void)lines.value(i);
                codes << lines.value(1).toString();
            }
        }
        // A product used on several lines is asked for once.
        codes.removeDuplicates();
        // Without codes the lookup would end in "IN ()", which standard SQL does not accept.
        if (codes.isEmpty())
            continue;
        QSqlQuery lookup(db);
        lookup.setForwardOnly(true);
        // One question mark is written for each code, so 200 different products give 200 of them.
        // The values are bound by position in the same order, which keeps the two counts equal.
        lookup.prepare(QStringLiteral("SELECT Produto, Descricao, Custo, Tabela FROM Cad_Produtos WHERE "
                                      "(Inativo = 'F') AND Produto IN (") +
                       QStringList(codes.size(), QStringLiteral("?")).join(u',') + u')');
        for (const QString& code : codes)
            lookup.addBindValue(code);
        lookup.exec();
        readAll(lookup);
    }
    return msSince(t);
}

// Runs as the child that runMeasure starts, in a directory holding the settings file. Figures
// leave through report(). The function does not return: it ends in fail() or in std::_Exit.
int measure(int argc, char** argv) {
    // Started ahead of the application object, so that building it counts as start-up. The loading
    // of the process itself comes before this and is not counted.
    QElapsedTimer startUp;
    startUp.start();
    Application app(argc, argv);
    FFormula02 = app.createForm<TFFormula02>();
    FRel_Formulas2 = app.createForm<TFRel_Formulas2>();
    TFFormula02& w = *FFormula02;
    bool painted = false;
    // Watches the grid's viewport for its first paint event. An event filter runs before the
    // viewport's own handler, and returning false lets the painting go on as usual.
    struct PaintSpy : QObject {
        bool& painted;
        explicit PaintSpy(bool& flag) : painted(flag) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } spy(painted);
    w.DBGForSai->viewport()->installEventFilter(&spy);
    w.show();
    // Messages are handled one after another until the grid is asked to paint. Should that not
    // happen, the loop has no limit of its own; the driver gives up after its ten minutes.
    while (!painted)
        Application::handleMessage();
    report("startup_ms", msSince(startUp));
    report("resident_mb", residentMb());
    // A window with closed datasets would start quickly and give figures that mean nothing, so the
    // run stops here instead.
    if (!w.TTransformacao.active() || !w.TFormulacao1.active())
        fail(QStringLiteral("the window's datasets did not open"));

    // The header cursor between the first header and the one of 200 lines.
    std::vector<double> moves;
    std::vector<double> raw;
    for (int i = 0; i < kMoves; ++i) {
        // Going back to the first header stays outside the timer; just the move to the long one is
        // measured.
        w.TTransformacao.first();
        QElapsedTimer t;
        t.start();
        w.TTransformacao.findNearest({kBenchHeader});
        moves.push_back(msSince(t));
        // findNearest may stop at a neighbouring key, so arrival is checked by the exact code. The
        // row count shows that the line view has followed the header with its 200 rows.
        if (w.TTransformacaoTransformacao->asString() != kBenchHeader ||
            w.TFormulacao1.recordCount() != kLines)
            fail(QStringLiteral("the header of 200 lines was not reached"));
        // The plain queries run right after each move, so both medians come from the same rounds
        // and from similarly warm caches.
        raw.push_back(rawHeaderMove(w));
    }
    report("move_ms", median(moves));
    report("move_raw_ms", median(raw));
    report("total_cost", CustoTotal);

    // The description drop-down of the first line, and a typed prefix.
    QSqlQuery sample(w.Database1.connection());
    // Codes compare as text, so a zero-filled one such as 000920 lies below '7'.
    sample.exec(QStringLiteral("SELECT Descricao FROM Cad_Produtos WHERE Inativo = 'F' AND Produto = (SELECT "
                               "MAX(Produto) FROM Cad_Produtos WHERE Inativo = 'F' AND Produto < '%1')")
                    .arg(QStringLiteral("7"))); // far into the catalogue
    const QString description = sample.next() ? sample.value(0).toString() : QStringLiteral("T");
    // Takes the first word, the space and two more characters: "Tinta Azul" has its space at 5, so
    // eight characters remain, "Tinta Az". Without a space indexOf gives -1 and the first two
    // characters are taken.
    QString prefix = description.left(description.indexOf(u' ') + 3);
    prefix[0] = prefix[0].toLower(); // typed as a clerk types it
    std::vector<double> drops;
    for (int i = 0; i < 5; ++i) {
        w.DBGForSai->setFocus();
        w.DBGForSai->setSelectedIndex(1);
        // sendEvent returns after the grid has handled the key, so the next step can rely on its
        // effect. The character travels in the event's text.
        const auto press = [&w](Qt::Key key, const QString& text) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(w.DBGForSai, &event);
        };
        QElapsedTimer t;
        t.start();
        press(Qt::Key_C, prefix.left(1)); // a character on the description cell opens its list
        QComboBox* list = w.DBGForSai->pickList();
        list->view()->keyboardSearch(prefix.mid(1)); // the next characters, typed into the open list
        // Work still waiting in the message queue, such as painting the list, is done inside the
        // timed stretch.
        Application::processMessages();
        drops.push_back(msSince(t));
        // Two things must hold: the list is on screen, and the catalogue's current row begins with
        // the prefix. Case is ignored because the first letter was lowered above.
        if (!list->view()->isVisible() ||
            !w.TProdutosDescricao->asString().startsWith(prefix, Qt::CaseInsensitive))
            fail(QStringLiteral("the typed prefix was not found: %1 (at %2, list shown: %3)")
                     .arg(prefix, w.TProdutosDescricao->asString())
                     .arg(list->view()->isVisible()));
        // Closing the list and leaving the editor happen after the time is taken. The next round
        // then opens the list from the start again.
        list->hidePopup();
        press(Qt::Key_Escape, QString()); // the editor goes, and the line's edit
        Application::processMessages();
    }
    report("dropdown_ms", median(drops));
    report("catalogue_rows_read", w.TProdutos.fetchedCount());
    std::fflush(stdout);
    std::_Exit(0); // the figures are out: no need to wait for the windows to go
}

// ---------------------------------------------------------------- the driver

struct Target {
    QString name;    // "1,000 (SQLite)"
    QString workDir; // where Brivanta.ini (and engine.conf) are
    QStringList env; // added to the environment
};

std::map<QString, double> runMeasure(const Target& target) {
    QProcess p;
    // The program starts itself again with --measure, so each measurement has fresh memory and a
    // new connection. The child reports on standard output and this function turns its lines into
    // a map.
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments({QStringLiteral("--measure")});
    // The settings file lies in this directory, which differs from one target to the next.
    p.setWorkingDirectory(target.workDir);
    // The child inherits the whole environment, which includes ISC_USER and ISC_PASSWORD when they
    // are set. The offscreen platform lets the window paint without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The pair is split at its first equals sign and the rest kept whole: "A=b=c" sets A to "b=c".
    for (const QString& pair : target.env)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start();
    // The limit is ten minutes. Running out of time and a non-zero exit code are treated alike.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        fail(target.name + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()));
    std::map<QString, double> figures;
    // "move_ms 12.345" gives two parts and is stored; the empty piece after the last line break
    // gives one and is passed over.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (const QList<QByteArray> parts = line.trimmed().split(' '); parts.size() == 2)
            figures[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    return figures;
}

// The best start-up of three processes; the other figures from the first.
std::map<QString, double> measureTarget(const Target& target) {
    std::map<QString, double> figures = runMeasure(target);
    for (int i = 0; i < 2; ++i) {
        const std::map<QString, double> again = runMeasure(target);
        figures["startup_ms"] = std::min(figures["startup_ms"], again.at("startup_ms"));
        // Resident memory is the least of the three runs too, like start-up. Moves, drop-down and
        // rows read come from the first run.
        figures["resident_mb"] = std::min(figures["resident_mb"], again.at("resident_mb"));
    }
    return figures;
}

Target sqliteTarget(const QString& root, int products) {
    const QString dir = QDir(root).filePath(QStringLiteral("p%1").arg(products));
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("dados.db"));
    {
        // Tested before the open, since SQLite creates a missing file when it opens it.
        const bool fresh = !QFileInfo::exists(file);
        // The block ends the connection object before removeDatabase is called. Qt expects no
        // QSqlDatabase or query to use a connection that is being removed, and the same name
        // serves the next target.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-setup"));
        db.setDatabaseName(file);
        if (!db.open())
            fail(db.lastError().text());
        if (fresh) {
            QElapsedTimer t;
            t.start();
            schema::createTables(db, SqlDbms::SQLite);
            schema::fillDemo(db, SqlDbms::SQLite, products);
            std::printf("demo database of %d products made in %.1f s\n", products, msSince(t) / 1000);
        }
        // Called for a kept database as well, where it returns early once the header is there.
        addBenchHeader(db, products);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
    // Written anew on each run, as the directory may have changed. The file closes when the
    // function returns, so its text is complete before a measuring process starts.
    QFile ini(QDir(dir).filePath(QStringLiteral("Brivanta.ini")));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(QStringLiteral("[BDados]\nTipo=Standard\nCaminho=%1\n").arg(dir).toUtf8());
    return {QStringLiteral("%L1 products, SQLite").arg(products), dir, {}};
}

Target firebirdTarget(const QString& database, const QString& workDir) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-setup"));
        db.setDatabaseName(database);
        db.setUserName(qEnvironmentVariable("ISC_USER"));
        db.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open())
            fail(db.lastError().text());
        QSqlQuery count(db);
        count.exec(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos"));
        // A failed count gives 0 like an empty table. Both stop here, before addBenchHeader would
        // divide by the number of products.
        const int products = count.next() ? count.value(0).toInt() : 0;
        if (products == 0)
            fail(database + QStringLiteral(" holds no demo catalogue"));
        addBenchHeader(db, products);
        db.close();
        std::printf("Firebird database with %d products\n", products);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
    QFile ini(QDir(workDir).filePath(QStringLiteral("Brivanta.ini")));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(QStringLiteral("[BDados]\nTipo=Interbase\nCaminho=%1\n").arg(database).toUtf8());
    // This second settings file reaches the child through the environment entry returned below.
    // Both files lie in workDir, which the caller must keep until the measurement is over.
    QFile conf(QDir(workDir).filePath(QStringLiteral("engine.conf")));
    conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
    conf.write(QStringLiteral("[Poravi]\nDRIVER=INTERBASE\nSERVER NAME=%1\n").arg(database).toUtf8());
    return {
        QStringLiteral("Firebird"), workDir, {QStringLiteral("QUINDELMAR_ENGINE_CONF=") + conf.fileName()}};
}

const char* verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

int drive(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString root;
    QString firebird;
    const QStringList args = app.arguments();
    // An option needs a value after it, so one standing last on the command line is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--dir"))
            root = args[i + 1];
        if (args[i] == QLatin1String("--firebird"))
            firebird = args[i + 1];
    }
    // Lives to the end of the function, because the child processes read the databases in it. With
    // --dir it stays unused and that directory is kept.
    QTemporaryDir temporary;
    if (root.isEmpty())
        root = temporary.path();

    const Target small = sqliteTarget(root, 1000);
    const Target large = sqliteTarget(root, 1000000);
    const std::map<QString, double> s = measureTarget(small);
    const std::map<QString, double> l = measureTarget(large);

    std::printf("\n%-34s %14s %14s %8s\n", "", "1,000", "1,000,000", "ratio");
    // Large over small: 1,200 ms against 1,000 ms gives 1.20, within the target of 1.50.
    const double startRatio = l.at("startup_ms") / s.at("startup_ms");
    const double memoryRatio = l.at("resident_mb") / s.at("resident_mb");
    std::printf("%-34s %11.1f ms %11.1f ms %8.2f  (target <= 1.50: %s)\n", "start-up to the painted window",
                s.at("startup_ms"), l.at("startup_ms"), startRatio, verdict(startRatio <= 1.5));
    std::printf("%-34s %11.1f MB %11.1f MB %8.2f  (target <= 1.50: %s)\n", "resident memory once shown",
                s.at("resident_mb"), l.at("resident_mb"), memoryRatio, verdict(memoryRatio <= 1.5));
    std::printf("%-34s %14.0f %14.0f\n", "catalogue rows read", s.at("catalogue_rows_read"),
                l.at("catalogue_rows_read"));
    std::printf("\nheader move to 200 lines (median of %d): lines, lookups and totals\n", kMoves);
    std::printf("  SQLite, 1,000,000 products:   %7.2f ms   raw QtSql %6.2f ms   (target < 20 ms: %s)\n",
                l.at("move_ms"), l.at("move_raw_ms"), verdict(l.at("move_ms") < 20));
    std::printf("  SQLite, 1,000 products:       %7.2f ms   raw QtSql %6.2f ms\n", s.at("move_ms"),
                s.at("move_raw_ms"));
    if (!firebird.isEmpty()) {
        QTemporaryDir work;
        // Measured in one process, so start-up and memory here are single readings and not the
        // best of three.
        const std::map<QString, double> f = runMeasure(firebirdTarget(firebird, work.path()));
        std::printf("  Firebird:                     %7.2f ms   raw QtSql %6.2f ms   (target < 100 ms: %s)\n",
                    f.at("move_ms"), f.at("move_raw_ms"), verdict(f.at("move_ms") < 100));
        std::printf("  Firebird drop-down and prefix: %6.2f ms; start-up %.1f ms, %.1f MB\n",
                    f.at("dropdown_ms"), f.at("startup_ms"), f.at("resident_mb"));
    } else {
        std::printf("  Firebird: not measured (--firebird HOST:PATH)\n");
    }
    std::printf("\ndescription drop-down opened and a typed prefix found (median of 5)\n");
    std::printf("  1,000,000 products: %.2f ms   (target < 100 ms: %s);   1,000 products: %.2f ms\n",
                l.at("dropdown_ms"), verdict(l.at("dropdown_ms") < 100), s.at("dropdown_ms"));
    // A missed target shows in the printed text alone and leaves the exit code at 0.
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Decided before any Qt object exists, since the two ways build different application objects:
    // the window's own, or a plain QCoreApplication. The word counts just as the first argument,
    // where runMeasure puts it.
    if (argc > 1 && qstrcmp(argv[1], "--measure") == 0)
        return measure(argc, argv);
    return drive(argc, argv);
}
