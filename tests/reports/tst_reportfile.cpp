// The saved-report file: pages come back as they were saved; a missing, foreign, damaged
// or newer file is refused with a clear message.
#include "platform/reports/ReportFile.h"
#include "platform/reports/ReportPages.h"
#include "platform/text/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace plat;

namespace {

// The tests below reach into these pages by position: item 0 of the first page is the fill, 1 the
// text with flags, 2 the line, 3 the frame and 4 the second text. Items are variants read with
// std::get, so reordering them makes impossibleContentBehindAGoodChecksum throw. The two fonts and
// the empty second page are there to be carried through the file too.
ReportPages samplePages() {
    ReportPages pages;
    const int arial = pages.fontIndex({QStringLiteral("Arial"), 14, true, true, true});
    const int times = pages.fontIndex({QStringLiteral("Times New Roman"), 9});
    ReportPage first;
    first.items.push_back(PageFill{QRectF(10, 10, 190, 20.64), qRgb(255, 255, 0)});
    first.items.push_back(PageText{QRectF(10, 10, 165.1, 6), QStringLiteral("Confecções Serra Azul Ltda."),
                                   arial, qRgb(0, 0, 255),
                                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, true});
    first.items.push_back(PageLine{QLineF(10, 30.64, 200, 30.64), 0.3, qRgb(0, 0, 0)});
    first.items.push_back(PageFrame{QRectF(149.7, 60.27, 25.4, 5.9), 0.2, qRgb(0, 0, 0)});
    first.items.push_back(PageText{QRectF(149.9, 60.47, 25.0, 5.5), QStringLiteral("-2,50000 "), times,
                                   qRgb(0, 0, 0), Qt::AlignRight | Qt::AlignVCenter, false});
    pages.pages.push_back(first);
    pages.pages.push_back(ReportPage{}); // an empty page
    return pages;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// A load that succeeds gives the marker "(loaded)" instead of an empty string, so a test that
// expects a refusal fails with a readable text.
QString loadError(const QString& path) {
    try {
        loadReportFile(path);
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("(loaded)");
}

using Spoil = std::function<QByteArray(QByteArray)>;

} // namespace

// addColumn and QFETCH carry values in a QVariant, which needs the type declared. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Spoil)

class TestReportFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void savedPagesLoadAsTheyWere() {
        const ReportPages pages = samplePages();
        saveReportFile(pages, path("report.QRP"));
        QVERIFY(readAll(path("report.QRP")).startsWith("QNDL-QRP"));
        QCOMPARE(loadReportFile(path("report.QRP")), pages);
        // Saving again over the file replaces it.
        ReportPages other = pages;
        // Dropping the empty page makes the second save shorter than the first. Bytes left over
        // from the longer file would show here, since a file with bytes added is refused.
        other.pages.pop_back();
        saveReportFile(other, path("report.QRP"));
        QCOMPARE(loadReportFile(path("report.QRP")), other);
    }

    void aMissingFile() { QCOMPARE(loadError(path("nowhere.QRP")), QStringLiteral("File does not exist")); }

    void refusedFiles_data() {
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QString>("message");
        const QString damaged = QStringLiteral("is not a QuickReport file of this program, or it is damaged");
        QTest::newRow("empty") << Spoil([](QByteArray) { return QByteArray(); }) << damaged;
        QTest::newRow("another kind of file")
            << Spoil([](QByteArray) { return QByteArray("%PDF-1.4\n%âãÏÓ\n1 0 obj\n<<>>\nendobj\n"); })
            << damaged;
        QTest::newRow("cut short") << Spoil([](QByteArray d) { return d.left(d.size() / 2); }) << damaged;
        QTest::newRow("a byte changed") << Spoil([](QByteArray d) {
            // XOR with 0x40 flips exactly one bit, so the byte differs whatever its value was;
            // writing a fixed value could happen to leave the file unchanged.
            d[d.size() / 2] = char(d[d.size() / 2] ^ 0x40);
            return d;
        }) << damaged;
        QTest::newRow("bytes added") << Spoil([](QByteArray d) { return d + "more"; }) << damaged;
        // The magic checked above fills bytes 0 to 7, so byte 9 lies in the version. The checksum
        // is not recomputed after the change, yet the answer must be the newer-version message and
        // not the one for damage.
        QTest::newRow("newer version") << Spoil([](QByteArray d) {
            d[9] = char(2); // the version after the magic, big-endian
            return d;
        }) << QStringLiteral("was saved by a newer version of the program and cannot be loaded");
    }
    // Each row starts from a freshly saved good file, so the spoiling is the only difference
    // between a file that loads and one that is refused.
    void refusedFiles() {
        QFETCH(Spoil, spoil);
        QFETCH(QString, message);
        saveReportFile(samplePages(), path("good.QRP"));
        writeAll(path("bad.QRP"), spoil(readAll(path("good.QRP"))));
        const QString error = loadError(path("bad.QRP"));
        // Only the quoted path at the start and the reason at the end are fixed; the words between
        // them may change freely.
        QVERIFY2(error.startsWith(u'"' + path("bad.QRP") + u'"') && error.endsWith(message),
                 qPrintable(error));
    }

    void impossibleContentBehindAGoodChecksum() {
        // Written through the saver, so the checksum matches; the reader still refuses.
        ReportPages noFont = samplePages();
        // samplePages registers two fonts, so index 7 points past the font list.
        std::get<PageText>(noFont.pages[0].items[1]).font = 7;
        ReportPages noPage = samplePages();
        noPage.pages.clear();
        ReportPages negative = samplePages();
        std::get<PageFill>(negative.pages[0].items[0]).box.setWidth(-5);
        for (const ReportPages& pages : {noFont, noPage, negative}) {
            saveReportFile(pages, path("odd.QRP"));
            QVERIFY(loadError(path("odd.QRP")).endsWith(u"or it is damaged"));
        }
    }

    void aFileThatCannotBeWritten() {
        try {
            // None of the parent folders exists, and the saver must report that instead of
            // creating them. The text after the prefix is left unchecked and only shown on
            // failure.
            saveReportFile(samplePages(), path("no/such/folder/report.QRP"));
            QFAIL("saved");
        } catch (const Exception& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot save the report to \"%1\": ")
                                                .arg(path("no/such/folder/report.QRP"))),
                     qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(TestReportFile)
#include "tst_reportfile.moc"
