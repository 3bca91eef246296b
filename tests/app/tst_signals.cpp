// The program on each database kind ends on SIGTERM and SIGINT as on its close box, also
// where the database client has taken the signals for itself (Firebird).
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>
#include <csignal>

using testsupport::DbKind;
using testsupport::TestDatabase;

namespace {

// Whether the program has connected: it holds the SQLite file open, or the Firebird
// server lists its attachment.
bool connected(TestDatabase& db, qint64 pid) {
    if (db.kind() == DbKind::Firebird) {
        QSqlQuery q(db.raw());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1")
                          .arg(pid)) &&
               q.next() && q.value(0).toInt() > 0;
    }
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QFileInfo& fd :
         QDir(fds).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget().endsWith(QLatin1String(".db")))
            return true;
    return false;
}

} // namespace

class TestSignals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }

    void endsOnSignal_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void endsOnSignal() {
        QFETCH(int, signalNumber);
        TestDatabase db(testsupport::globalKind());
        db.exec(
            QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('00001', 'Camisa')"));
        QProcess program;
        program.setWorkingDirectory(db.dir());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUINDELMAR_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!connected(db, program.processId()) && clock.elapsed() < 30000)
            QTest::qWait(100);
        QVERIFY2(connected(db, program.processId()), "the program did not connect");
        QTest::qWait(500); // into its message loop
        ::kill(pid_t(program.processId()), signalNumber);
        const bool ended = program.waitForFinished(10000);
        if (!ended)
            program.kill();
        QVERIFY2(ended, "the program ignored the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
