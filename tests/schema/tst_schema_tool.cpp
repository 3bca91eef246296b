// The command line of the schema tool, run as a real process on temporary directories.

#include "schema/Tables.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one run. The exit code stays -1 when the process could not start, crashed or ran
// longer than two minutes, so such a run cannot match the codes 0, 1 and 2 that the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(SCHEMA_TOOL), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Rows of a table of the SQLite file, -1 when it cannot be read.
int rows(const QString& file, const QString& table) {
    int result = -1;
    {
        // The inner block makes the handle and the query go out of scope before removeDatabase(),
        // since Qt warns about a connection still in use when a copy of it is alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && query.next())
                result = query.value(0).toInt();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

} // namespace

class SchemaToolTest : public QObject {
    Q_OBJECT

private slots:
    void createsTheFile() {
        QTemporaryDir dir;
        // Neither "novo" nor "dados" exists in the new temporary directory, so the tool has to
        // create both levels before it can write the file.
        const QString target = dir.filePath(QStringLiteral("novo/dados"));
        const Run run = runTool({"create", "--dir", target});
        QCOMPARE(run.exitCode, 0);
        const QString file = target + QStringLiteral("/dados.db");
        QVERIFY(QFileInfo::exists(file));
        // A missing table gives -1 rather than 0, so this checks that each table exists as well as
        // that it is empty.
        for (const QString& table : schema::tableNames())
            QVERIFY2(rows(file, table) == 0, qPrintable(table));
    }

    void refusesAnExistingFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("dados.db"));
        QCOMPARE(runTool({"create", "--dir", dir.path(), "--demo", "--products", "20"}).exitCode, 0);
        QCOMPARE(rows(file, "Cad_Produtos"), 20);

        // Without --force the second run must leave the file alone: the count below is still 20,
        // and the error text has to name the file in the way.
        const Run again = runTool({"create", "--dir", dir.path()});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains("already exists") && again.err.contains(file), qPrintable(again.err));
        QCOMPARE(rows(file, "Cad_Produtos"), 20);

        // With --force the file is replaced, not added to: 12 products remain, where appending to
        // the old 20 would give 32.
        QCOMPARE(runTool({"create", "--dir", dir.path(), "--force", "--demo", "--products", "12"}).exitCode,
                 0);
        QCOMPARE(rows(file, "Cad_Produtos"), 12);
    }

    // Each row pairs a faulty command line with a piece of text that the error output must
    // contain, so that the user is told which argument is at fault.
    void badCommandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "create";
        QTest::newRow("no target") << QStringList{"create"} << "--dir";
        QTest::newRow("two targets") << QStringList{"create", "--dir", "x", "--firebird", "h:/y.fdb"}
                                     << "either";
        QTest::newRow("bad count") << QStringList{"create", "--dir", "x", "--demo", "--products", "muitos"}
                                   << "--products";
        QTest::newRow("count without demo")
            << QStringList{"create", "--dir", "x", "--products", "5"} << "--demo";
        QTest::newRow("unknown option") << QStringList{"create", "--dir", "x", "--sqlite"} << "sqlite";
    }

    void badCommandLines() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The relative target "x" is resolved against the working directory, which the child
        // process inherits. Moving into the temporary directory first makes the last check look
        // where a wrongly created "x" would appear.
        QVERIFY(QDir::setCurrent(dir.path()));
        const Run run = runTool(arguments);
        // Exit code 2 marks a bad command line, as distinct from the 1 given when the file already
        // exists.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(dir.filePath("x")));
    }
};

QTEST_GUILESS_MAIN(SchemaToolTest)
#include "tst_schema_tool.moc"
