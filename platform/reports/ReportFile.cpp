/*
 * Saves report pages as one binary file and reads them back. Saving builds the payload in memory
 * first, because the header before it holds its length and the end of the file its hash. Loading
 * checks from the outside in: size, magic, version, length, hash, then the values inside the
 * payload. The writing and reading code must agree field by field, since the payload carries no
 * field names.
 */
#include "platform/reports/ReportFile.h"

#include "platform/reports/ReportPages.h"
#include "platform/text/Exceptions.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace plat {

namespace {

// magic, format version, payload length, payload, SHA-256 of the payload
const QByteArray Magic = QByteArrayLiteral("QNDL-QRP");
constexpr quint16 FormatVersion = 1;
// Pinned so that another Qt version writes and reads the same encoding.
constexpr int StreamVersion = QDataStream::Qt_6_0;
// Magic 8 bytes, version 2, payload length 8: the payload starts at byte 18.
constexpr qint64 HeaderSize = 8 + 2 + 8;
constexpr qint64 HashSize = 32;
constexpr qint64 MaxFileSize = qint64(512) * 1024 * 1024;

// These numbers are stored in the files, so changing one would make files already saved read
// wrongly.
enum ItemKind : quint8 { FillItem = 1, FrameItem = 2, LineItem = 3, TextItem = 4 };
enum FontStyle : quint8 { Bold = 1, Italic = 2, Underline = 4 };

// Every coordinate and size lies within this many millimetres of the paper's corner.
constexpr double MaxMm = 10000;
constexpr int TextFlagsMask = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextWordWrap;

// A failed read: the message names the file.
struct Damaged {};

void writeRect(QDataStream& out, const QRectF& r) {
    out << r.x() << r.y() << r.width() << r.height();
}

// Writes in the order PayloadReader::read() consumes. Counts precede their entries and a kind byte
// precedes each item's fields, which is how the reader knows what follows.
void writePayload(QDataStream& out, const ReportPages& pages) {
    out << pages.paperSize.width() << pages.paperSize.height();
    out << quint32(pages.fonts.size());
    for (const ReportFont& f : pages.fonts) {
        // Bold and underlined without italic gives 1 | 4 = 5.
        const quint8 style = (f.bold ? Bold : 0) | (f.italic ? Italic : 0) | (f.underline ? Underline : 0);
        out << f.family << f.pointSize << style;
    }
    out << quint32(pages.pages.size());
    for (const ReportPage& page : pages.pages) {
        out << quint32(page.items.size());
        for (const PageItem& item : page.items) {
            if (const auto* fill = std::get_if<PageFill>(&item)) {
                out << quint8(FillItem);
                writeRect(out, fill->box);
                out << quint32(fill->color);
            } else if (const auto* frame = std::get_if<PageFrame>(&item)) {
                out << quint8(FrameItem);
                writeRect(out, frame->box);
                out << frame->penWidth << quint32(frame->color);
            } else if (const auto* line = std::get_if<PageLine>(&item)) {
                out << quint8(LineItem) << line->line.x1() << line->line.y1() << line->line.x2()
                    << line->line.y2() << line->penWidth << quint32(line->color);
            } else if (const auto* text = std::get_if<PageText>(&item)) {
                out << quint8(TextItem);
                writeRect(out, text->box);
                out << text->text << qint32(text->font) << quint32(text->color) << qint32(text->flags)
                    << quint8(text->clip ? 1 : 0);
            }
        }
    }
}

// Rebuilds the pages while checking the values as they are read. The first bad one throws Damaged,
// so the caller gets complete pages or none.
class PayloadReader {
public:
    explicit PayloadReader(const QByteArray& payload) : m_in(payload) {
        m_in.setVersion(StreamVersion);
        m_in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }

    ReportPages read() {
        ReportPages pages;
        // Declarators in one statement are initialised left to right, so the width is read first,
        // as written; item() and rect() rely on the same rule.
        const double width = length(), height = length();
        if (width <= 0 || height <= 0)
            throw Damaged();
        pages.paperSize = QSizeF(width, height);
        const quint32 fontCount = count(1);
        for (quint32 i = 0; i < fontCount; ++i) {
            ReportFont font;
            font.family = string();
            font.pointSize = number();
            const quint8 style = byte();
            if (font.pointSize <= 0 || font.pointSize > 1000 || (style & ~(Bold | Italic | Underline)))
                throw Damaged();
            font.bold = style & Bold;
            font.italic = style & Italic;
            font.underline = style & Underline;
            pages.fonts.push_back(font);
        }
        // A page takes at least the 4 bytes of its item count, even when it has no items.
        const quint32 pageCount = count(4);
        if (pageCount == 0)
            throw Damaged();
        pages.pages.resize(pageCount);
        for (ReportPage& page : pages.pages) {
            const quint32 items = count(1);
            page.items.reserve(items);
            for (quint32 i = 0; i < items; ++i)
                page.items.push_back(item(int(pages.fonts.size())));
        }
        if (!m_in.atEnd())
            throw Damaged();
        return pages;
    }

private:
    PageItem item(int fontCount) {
        switch (byte()) {
        case FillItem: {
            const QRectF box = rect();
            return PageFill{box, colour()};
        }
        case FrameItem: {
            const QRectF box = rect();
            const double pen = length();
            return PageFrame{box, pen, colour()};
        }
        case LineItem: {
            const double x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
            const double pen = length();
            return PageLine{QLineF(x1, y1, x2, y2), pen, colour()};
        }
        case TextItem: {
            PageText text;
            text.box = rect();
            text.text = string();
            text.font = integer();
            text.color = colour();
            text.flags = integer();
            const quint8 clip = byte();
            // The index must fall within the fonts already read: with 2 fonts, 0 and 1 pass. This
            // keeps later lookups in ReportPages::fonts within range.
            if (text.font < 0 || text.font >= fontCount || (text.flags & ~TextFlagsMask) || clip > 1)
                throw Damaged();
            text.clip = clip == 1;
            return text;
        }
        default:
            throw Damaged();
        }
    }

    // QDataStream does not throw on a short read but records a status, so the primitive reads call
    // this before their value is used.
    void check() {
        if (m_in.status() != QDataStream::Ok)
            throw Damaged();
    }
    quint8 byte() {
        quint8 v = 0;
        m_in >> v;
        check();
        return v;
    }
    qint32 integer() {
        qint32 v = 0;
        m_in >> v;
        check();
        return v;
    }
    QRgb colour() {
        quint32 v = 0;
        m_in >> v;
        check();
        return QRgb(v);
    }
    double number() {
        double v = 0;
        m_in >> v;
        check();
        // NaN has to be caught here: it compares false with a limit, so the range tests built on
        // this method would let it through.
        if (!std::isfinite(v))
            throw Damaged();
        return v;
    }
    double coordinate() {
        const double v = number();
        if (std::fabs(v) > MaxMm)
            throw Damaged();
        return v;
    }
    double length() {
        const double v = coordinate();
        if (v < 0)
            throw Damaged();
        return v;
    }
    QRectF rect() {
        const double x = coordinate(), y = coordinate(), w = length(), h = length();
        return QRectF(x, y, w, h);
    }
    QString string() {
        QString v;
        m_in >> v;
        check();
        return v;
    }
    // A count of entries of at least `minimumSize` bytes each, which the rest must hold.
    quint32 count(qint64 minimumSize) {
        quint32 v = 0;
        m_in >> v;
        check();
        // Runs before the caller sizes a vector by the count. The product is taken in 64 bits:
        // 2,000,000,000 pages at 4 bytes make 8,000,000,000, which 32 bits cannot hold.
        if (qint64(v) * minimumSize > m_in.device()->bytesAvailable())
            throw Damaged();
        return v;
    }

    QDataStream m_in;
};

} // namespace

void saveReportFile(const ReportPages& pages, const QString& path) {
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        writePayload(out, pages);
    }
    QByteArray header = Magic;
    {
        QDataStream out(&header, QIODevice::Append);
        out << FormatVersion << qint64(payload.size());
    }
    // QSaveFile writes to a temporary file and remembers a failed write, so errors of the
    // unchecked write() calls surface in commit(). Leaving by an exception before that keeps the
    // old file.
    QSaveFile file(path);
    const auto failed = [&](const QString& reason) {
        return Exception(QStringLiteral("Cannot save the report to \"%1\": %2").arg(path, reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    file.write(header);
    file.write(payload);
    file.write(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    if (!file.commit())
        throw failed(file.errorString());
}

ReportPages loadReportFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw Exception(QStringLiteral("File does not exist"));
    const QString notReport =
        QStringLiteral("\"%1\" is not a QuickReport file of this program, or it is damaged").arg(path);
    if (info.size() > MaxFileSize)
        throw Exception(notReport);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    // 18 + 32 = 50 bytes is the least that has room for header and hash, so the slices below stay
    // inside the data.
    if (data.size() < HeaderSize + HashSize || !data.startsWith(Magic))
        throw Exception(notReport);
    quint16 version = 0;
    qint64 payloadSize = 0;
    {
        QDataStream in(data.mid(Magic.size(), HeaderSize - Magic.size()));
        in >> version >> payloadSize;
    }
    // Comes before the length and hash tests, so that a newer file gets its own message even if
    // the rest of its layout differs.
    if (version > FormatVersion)
        throw Exception(
            QStringLiteral("\"%1\" was saved by a newer version of the program and cannot be loaded")
                .arg(path));
    // The length must match exactly: a 150-byte file has to declare 100. This refuses negative
    // lengths too.
    if (version == 0 || payloadSize != data.size() - HeaderSize - HashSize)
        throw Exception(notReport);
    const QByteArray payload = data.mid(HeaderSize, payloadSize);
    if (QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != data.right(HashSize))
        throw Exception(notReport);
    // A matching hash shows that the bytes are those hashed, not that their values are in range,
    // so the reader can still throw Damaged.
    try {
        return PayloadReader(payload).read();
    } catch (const Damaged&) {
        throw Exception(notReport);
    }
}

} // namespace plat
