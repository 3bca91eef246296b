/*
 * Turns a PDF into pages of positioned words by running pdftotext and matching its output with
 * regular expressions, so that tests can check what was printed and where. readPdf() converts the
 * coordinates to millimetres and decodes the text once, and the PdfPage methods then search the
 * stored words without touching the file again. Searches compare whole words exactly, so a phrase
 * has to be looked for word by word or in the joined text.
 */
#include "tests/support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

namespace testsupport {

namespace {

// A PDF point is 1/72 inch and an inch is 25.4 mm, so a page 595.28 points wide comes out as 210
// mm.
constexpr double MmPerPoint = 25.4 / 72.0;

// The ampersand is decoded last. The output "&amp;lt;" stands for the literal text "&lt;";
// decoding the ampersand first would turn it into "<".
QString unescaped(const QString& html) {
    QString text = html;
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

QString PdfPage::text() const {
    QStringList texts;
    for (const PdfWord& word : words)
        texts << word.text;
    return texts.join(u' ');
}

// The pointer refers into this page's own list, so it must not be used after the page is gone or
// its words have changed.
const PdfWord* PdfPage::find(const QString& text) const {
    for (const PdfWord& word : words) {
        if (word.text == text)
            return &word;
    }
    return nullptr;
}

QList<PdfWord> PdfPage::findAll(const QString& text) const {
    QList<PdfWord> found;
    for (const PdfWord& word : words) {
        if (word.text == text)
            found << word;
    }
    return found;
}

// The vertical middle of a word decides, limits included: a word from 10 to 14 mm has its middle
// at 12 and belongs to a band from 12 to 20, although it starts above it.
QStringList PdfPage::wordsBetween(double top, double bottom) const {
    QList<PdfWord> inside;
    for (const PdfWord& word : words) {
        const double middle = word.box.center().y();
        if (middle >= top && middle <= bottom)
            inside << word;
    }
    // Only the left edge counts, so a band that covers two lines of text mixes their words.
    std::sort(inside.begin(), inside.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
    QStringList texts;
    for (const PdfWord& word : inside)
        texts << word.text;
    return texts;
}

QList<PdfPage> readPdf(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const bool done = process.waitForFinished(60000);
    if (!done || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // qFail() records the failure but does not leave the calling test, which goes on with an
        // empty list and should check it before taking a page.
        QTest::qFail(qPrintable(QStringLiteral("pdftotext failed on %1: %2")
                                    .arg(path, QString::fromLocal8Bit(process.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression pageRe(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    qsizetype at = 0;
    while (true) {
        const QRegularExpressionMatch page = pageRe.match(html, at);
        if (!page.hasMatch())
            break;
        const QRegularExpressionMatch nextPage = pageRe.match(html, page.capturedEnd());
        const qsizetype end = nextPage.hasMatch() ? nextPage.capturedStart() : html.size();
        PdfPage result;
        result.width = page.captured(1).toDouble() * MmPerPoint;
        result.height = page.captured(2).toDouble() * MmPerPoint;
        // Cutting the text at the end of this page keeps the words of later pages out. The cut
        // leaves the beginning in place, so the offset found in the full text still holds.
        auto words = wordRe.globalMatch(html.left(end), page.capturedEnd());
        while (words.hasNext()) {
            const QRegularExpressionMatch word = words.next();
            const double x1 = word.captured(1).toDouble() * MmPerPoint;
            const double y1 = word.captured(2).toDouble() * MmPerPoint;
            const double x2 = word.captured(3).toDouble() * MmPerPoint;
            const double y2 = word.captured(4).toDouble() * MmPerPoint;
            result.words << PdfWord{unescaped(word.captured(5)), QRectF(QPointF(x1, y1), QPointF(x2, y2))};
        }
        pages << result;
        // The next search starts right at the following page tag. After the last page it starts at
        // the end of the text, finds nothing and ends the loop.
        at = end;
    }
    return pages;
}

} // namespace testsupport
