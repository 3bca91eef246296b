#pragma once

// Helpers of the product creation and release tests: whole-database snapshots, a refusal
// injected by a trigger, and worker processes that run a command at the same time.
#include "WorkbenchFixture.h"

#include "platform/forms/Guard.h"
#include "schema/Tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QThread>

// Every row of every table of the program, as sorted text.
inline QStringList snapshot(WorkbenchFixture& f) {
    QStringList rows;
    for (const QString& table : schema::tableNames()) {
        QSqlQuery q(f.db.raw());
        if (!q.exec(QStringLiteral("SELECT * FROM ") + table))
            rows << table + QStringLiteral(": unreadable");
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            rows << table + QStringLiteral(": ") + values.join(QStringLiteral(" | "));
        }
    }
    rows.sort();
    return rows;
}

// A trigger that refuses every new row of `table` whose ENSA is `ensa`.
inline void refuseRows(WorkbenchFixture& f, const QString& table, const QString& ensa) {
    if (f.db.dbms() == plat::SqlDbms::Firebird) {
        f.db.exec("CREATE OR ALTER EXCEPTION E_QUINDELMAR_FALHA 'linha recusada'");
        f.db.exec(QStringLiteral("CREATE TRIGGER TG_FALHA FOR %1 BEFORE INSERT AS BEGIN "
                                 "IF (NEW.ENSA = '%2') THEN EXCEPTION E_QUINDELMAR_FALHA; END")
                      .arg(table, ensa));
    } else {
        f.db.exec(QStringLiteral("CREATE TRIGGER TG_FALHA BEFORE INSERT ON %1 WHEN NEW.ENSA = '%2' "
                                 "BEGIN SELECT RAISE(ABORT, 'linha recusada'); END")
                      .arg(table, ensa));
    }
}

// No row of the window's datasets is being edited or inserted.
inline bool allBrowsing(TFFormula02& w) {
    for (const plat::TDataSet* ds :
         {static_cast<plat::TDataSet*>(&w.TTransformacao), static_cast<plat::TDataSet*>(&w.TFormulacao1),
          static_cast<plat::TDataSet*>(&w.TFormulacao2), static_cast<plat::TDataSet*>(&w.TProdutos)})
        if (ds->editing())
            return false;
    return true;
}

// The window shown, on header `header`; its buttons clicked as a user clicks them.
struct CommandWindow : WorkbenchFixture {
    CommandWindow(testsupport::DbKind kind, const QStringList& sql, const QString& header)
        : WorkbenchFixture(kind, sql) {
        w().TTransformacao.findNearest({header});
        w().show();
    }
    void create() { QTest::mouseClick(w().SBKVR, Qt::LeftButton); }
    void release() { QTest::mouseClick(w().SpeedButton2, Qt::LeftButton); }
};

// A worker process: this test's own executable with `arguments`, run in the database's
// directory (its Brivanta.ini), its standard output kept.
inline QProcess* startWorker(QObject* parent, WorkbenchFixture& f, const QStringList& arguments) {
    auto* p = new QProcess(parent);
    p->setWorkingDirectory(f.db.dir());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), arguments);
    return p;
}

inline bool waitForFile(const QString& path, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// In a worker: writes `path` and waits `ms`, inside the command that is running.
inline void signalAndWait(const QString& path, int ms) {
    QFile marker(path);
    marker.open(QIODevice::WriteOnly);
    marker.close();
    QThread::msleep(ms);
}

// In a worker: runs `window`'s handler on the header `code` the way a click does and
// prints the dialogs it showed, one a line.
template <class Handler>
int runCommand(TFFormula02& window, const QString& code, int times, Handler handler) {
    plat::DialogScript dialogs;
    window.TTransformacao.findNearest({code});
    for (int i = 0; i < times; ++i)
        plat::guarded([&] { (window.*handler)(); });
    for (const QString& text : dialogs.texts())
        std::printf("%s\n", qPrintable(text));
    return 0;
}
