// quindelmar-schema: creates the program's tables, optionally with demonstration data.
//
//   quindelmar-schema create --dir DIR [--demo] [--products N] [--force]
//   quindelmar-schema create --firebird HOST:PATH [--demo] [--products N] [--force]
//
// The Firebird database must exist; user and password come from ISC_USER and ISC_PASSWORD.
// Exit codes: 0 done, 1 failed, 2 bad command line.

#include "platform/text/Exceptions.h"
#include "schema/DemoData.h"
#include "schema/Tables.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// The connection is registered under this name by either create function and removed under it by
// run(), so all three must use the same one.
const QString ConnectionName = QStringLiteral("quindelmar-schema");

struct Options {
    QString dir;
    QString firebird;
    bool demo = false;
    bool force = false;
    // The same default stands in the declaration of fillDemo() and in the help text of --products;
    // change the three together.
    int products = 300;
};

// One stream for the whole run; its buffered text is written out at the latest when the static
// object is destroyed at exit.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// The tables must exist before fillDemo() can insert into them. A failure in either call leaves as
// an exception, and each caller decides what happens to what has been created so far.
void fill(QSqlDatabase& db, plat::SqlDbms dbms, const Options& options) {
    schema::createTables(db, dbms);
    if (options.demo)
        schema::fillDemo(db, dbms, options.products);
}

QString summary(const QString& target, const Options& options) {
    return options.demo
               ? QStringLiteral("%1: tables created with %2 demo products").arg(target).arg(options.products)
               : QStringLiteral("%1: tables created").arg(target);
}

// Creates dados.db in the given directory and returns the line to print. --force replaces the
// whole file, so anything else stored in it goes too, unlike on Firebird, where only the program's
// own tables are dropped.
QString createSqlite(const Options& options) {
    // mkpath() also succeeds when the directory is already there, and creates missing parents.
    if (!QDir().mkpath(options.dir))
        throw plat::Exception(QStringLiteral("cannot create the directory %1").arg(options.dir));
    const QString file = QDir(options.dir).filePath(QStringLiteral("dados.db"));
    // Checked before the connection is opened, because SQLite would open an existing file and the
    // CREATE TABLE statements would then meet the old tables.
    if (QFileInfo::exists(file)) {
        if (!options.force)
            throw plat::Exception(QStringLiteral("%1 already exists (use --force to replace it)").arg(file));
        if (!QFile::remove(file))
            throw plat::Exception(QStringLiteral("cannot remove %1").arg(file));
    }
    {
        // The handle lives in this block only: it must be gone before run() removes the
        // connection, or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        db.setDatabaseName(file);
        if (!db.open())
            throw plat::Exception(QStringLiteral("cannot create %1: %2").arg(file, db.lastError().text()));
        try {
            fill(db, plat::SqlDbms::SQLite, options);
        } catch (...) {
            // Closed first so that the file is no longer in use when it is deleted. The exception
            // then travels on to main(), which prints it.
            db.close();
            QFile::remove(file); // a half-made database is of no use
            throw;
        }
        db.close();
    }
    return summary(file, options);
}

// Works inside a database that already exists. It looks for the program's tables before changing
// anything, so that a refusal without --force leaves the database as it was.
QString createFirebird(const Options& options) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), ConnectionName);
    db.setDatabaseName(options.firebird);
    db.setUserName(qEnvironmentVariable("ISC_USER"));
    db.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
    if (!db.open())
        throw plat::Exception(
            QStringLiteral("cannot connect to %1 (user and password from ISC_USER and ISC_PASSWORD): %2")
                .arg(options.firebird, db.lastError().text()));
    QStringList present;
    const QStringList existing = db.tables();
    // The comparison ignores case because Firebird reports unquoted names in upper case. The
    // message still shows the names as tableNames() spells them.
    for (const QString& name : schema::tableNames())
        if (existing.contains(name, Qt::CaseInsensitive))
            present << name;
    if (!present.isEmpty()) {
        if (!options.force)
            throw plat::Exception(
                QStringLiteral("%1 already holds the tables %2 (use --force to replace them)")
                    .arg(options.firebird, present.join(QStringLiteral(", "))));
        // Drops just the tables that are present, so a partly filled database is accepted too.
        schema::dropTables(db, plat::SqlDbms::Firebird);
    }
    fill(db, plat::SqlDbms::Firebird, options);
    db.close();
    return summary(options.firebird, options);
}

// Relies on main() having made sure that exactly one of dir and firebird is set; an empty dir
// therefore means Firebird.
QString run(const Options& options) {
    QString result = options.dir.isEmpty() ? createFirebird(options) : createSqlite(options);
    // Possible only here, after the create function has returned and its QSqlDatabase handle has
    // been destroyed.
    QSqlDatabase::removeDatabase(ConnectionName);
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quindelmar-schema"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates the tables of the Quindelmar database."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("create"), QStringLiteral("Create the tables."));
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Directory of the SQLite database dados.db."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption firebirdOption(QStringLiteral("firebird"),
                                            QStringLiteral("Existing Firebird database (HOST:PATH)."),
                                            QStringLiteral("HOST:PATH"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Fill in demonstration data."));
    const QCommandLineOption productsOption(QStringLiteral("products"),
                                            QStringLiteral("Number of demo products (default 300)."),
                                            QStringLiteral("N"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("Replace an existing database or tables."));
    parser.addOptions({dirOption, firebirdOption, demoOption, productsOption, forceOption});

    // parse() is used instead of process(), which would end the program itself with exit code 1 on
    // a bad option; here that must be 2. The price is that --help has to be handled by hand below.
    if (!parser.parse(QCoreApplication::arguments())) {
        err() << "quindelmar-schema: " << parser.errorText() << "\n" << parser.helpText();
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }

    // Prints the reason followed by the help text and hands back the exit code, so that each check
    // can return it directly.
    auto usage = [&](const QString& message) {
        err() << "quindelmar-schema: " << message << "\n" << parser.helpText();
        return ExitUsage;
    };
    // The whole list is compared, so a missing command, another word and an extra argument are all
    // refused.
    if (parser.positionalArguments() != QStringList{QStringLiteral("create")})
        return usage(QStringLiteral("expected the command \"create\""));
    Options options;
    options.dir = parser.value(dirOption);
    options.firebird = parser.value(firebirdOption);
    options.demo = parser.isSet(demoOption);
    options.force = parser.isSet(forceOption);
    // True when both are empty and also when both are given, so one test covers the two mistakes.
    // An option with an empty value counts as not given.
    if (options.dir.isEmpty() == options.firebird.isEmpty())
        return usage(QStringLiteral("give either --dir DIR or --firebird HOST:PATH"));
    if (parser.isSet(productsOption)) {
        bool ok = false;
        options.products = parser.value(productsOption).toInt(&ok);
        // "abc" and "1.5" fail in toInt(), -1 fails the range test, and 0 is accepted.
        if (!ok || options.products < 0)
            return usage(QStringLiteral("--products needs a whole number of 0 or more"));
        if (!options.demo)
            return usage(QStringLiteral("--products needs --demo"));
    }

    try {
        // If run() throws, nothing has been written to standard output. The temporary stream
        // flushes at the end of the statement.
        QTextStream(stdout) << run(options) << "\n";
        return 0;
    } catch (const plat::Exception& error) {
        // The help text is left out here, since the command line was in order and the work itself
        // failed.
        err() << "quindelmar-schema: " << error.message() << "\n";
    }
    return ExitFailed;
}
