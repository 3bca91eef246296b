/*
 * Turns bands into drawing items on report pages, all in millimetres. printBand() decides whether
 * a band prints and on which page, place() appends its fill, elements and frame to the last page,
 * and m_y carries the used height from one band to the next. Items are stored in painting order,
 * so a background goes in before the text and lines that lie over it. begin() has to run before
 * the first printBand(), as it creates the page that bands land on.
 */
#include "platform/reports/PageBuilder.h"

#include "platform/reports/QRBand.h"

#include <QImage>

namespace plat {

namespace {

// Text is measured at a fine resolution; the unhinted report fonts scale linearly from it.
constexpr double MeasureDpi = 1200;

// The one-pixel image only lends its resolution to the font metrics: 1200 / 0.0254 rounds to 47244
// dots per metre.
const QImage& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(MeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(MeasureDpi / 0.0254));
        return image;
    }();
    return device;
}

// Absorbs rounding in sums of millimetres, so a band or text that exactly fits is not moved or
// clipped.
constexpr double Epsilon = 1e-6;

} // namespace

PageBuilder::PageBuilder(ReportPages& pages, const QMarginsF& margins, TQRBand* pageHeader)
    : m_pages(pages), m_margins(margins), m_pageHeader(pageHeader) {}

PageBuilder::~PageBuilder() = default;

void PageBuilder::begin() {
    newPage();
}

void PageBuilder::printBand(TQRBand& band) {
    Q_ASSERT(!m_pages.pages.empty());
    bool print = true;
    // The handler runs before the fit test, so a height it sets is the one measured.
    if (band.beforePrint)
        band.beforePrint(band, print);
    if (print) {
        const double bottom = m_pages.paperSize.height() - m_margins.bottom();
        // On paper 297 high with a bottom margin of 10, a band of 10 fits at 277 and moves at 278.
        // The header is exempt because newPage() prints it through this method: one too tall for
        // the page would begin pages without end.
        if (m_y + band.height() > bottom + Epsilon && &band != m_pageHeader)
            newPage();
        place(band);
    }
    if (band.afterPrint)
        band.afterPrint(band, print);
}

void PageBuilder::newPage() {
    m_pages.pages.emplace_back();
    // Reset before the header prints; placing the header then moves m_y down, so the next band
    // starts below it.
    m_y = m_margins.top();
    if (m_pageHeader)
        printBand(*m_pageHeader);
}

void PageBuilder::place(const TQRBand& band) {
    const double width = m_pages.paperSize.width() - m_margins.left() - m_margins.right();
    const QRectF box(m_margins.left(), m_y, width, band.height());
    ReportPage& page = m_pages.pages.back();
    if (band.color() != qRgb(255, 255, 255))
        page.items.push_back(PageFill{box, band.color()});
    for (const auto& element : band.elements())
        placeElement(*element, box.topLeft(), band.color());
    addFrame(box, band.frame());
    m_y += band.height();
}

void PageBuilder::placeElement(const TQRPrintable& element, const QPointF& origin, QRgb bandColor) {
    ReportPage& page = m_pages.pages.back();
    const QString text = element.text();
    const int font = m_pages.fontIndex(element.font());
    const TQRFrame& frame = element.frame();
    QRectF box = element.bounds().translated(origin);
    // A framed box keeps its text off the lines.
    const QMarginsF inset(frame.left ? frame.width : 0, frame.top ? frame.width : 0,
                          frame.right ? frame.width : 0, frame.bottom ? frame.width : 0);
    // The left edge stays put whatever the alignment: a text 20 wide with side lines of 0.2 gives
    // a box 20.4 wide.
    if (element.autoSize())
        box.setWidth(textWidth(font, text) + inset.left() + inset.right());
    if (element.color() != bandColor)
        page.items.push_back(PageFill{box, element.color()});
    if (!text.isEmpty()) {
        const QRectF textBox = box.marginsRemoved(inset);
        int flags = int(element.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        bool clip = true;
        // Wrapped text is clipped without measuring its height; a single line is clipped when it
        // is wider than the box.
        if (element.wordWrap())
            flags |= Qt::TextWordWrap;
        else
            clip = textWidth(font, text) > textBox.width() + Epsilon;
        page.items.push_back(PageText{textBox, text, font, element.fontColor(), flags, clip});
    }
    addFrame(box, frame);
}

void PageBuilder::addFrame(const QRectF& box, const TQRFrame& frame) {
    if (!frame.any())
        return;
    ReportPage& page = m_pages.pages.back();
    if (frame.complete()) {
        page.items.push_back(PageFrame{box, frame.width, frame.color});
        return;
    }
    const auto line = [&](QPointF from, QPointF to) {
        page.items.push_back(PageLine{QLineF(from, to), frame.width, frame.color});
    };
    if (frame.top)
        line(box.topLeft(), box.topRight());
    if (frame.bottom)
        line(box.bottomLeft(), box.bottomRight());
    if (frame.left)
        line(box.topLeft(), box.bottomLeft());
    if (frame.right)
        line(box.topRight(), box.bottomRight());
}

double PageBuilder::textWidth(int font, const QString& text) {
    // The slots of fonts not measured yet stay null until their first use.
    if (font >= int(m_metrics.size()))
        m_metrics.resize(size_t(font) + 1);
    auto& metrics = m_metrics[size_t(font)];
    if (!metrics)
        metrics = std::make_unique<QFontMetricsF>(m_pages.fonts[size_t(font)].toQFont(), &measureDevice());
    // At 1200 dpi an advance of 2400 dots is 50.8 mm.
    return metrics->horizontalAdvance(text) * 25.4 / MeasureDpi;
}

} // namespace plat
