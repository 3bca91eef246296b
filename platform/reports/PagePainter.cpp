/*
 * Paints a stored page by walking its items in order and scaling their millimetres to device
 * pixels. The constructor converts the report's fonts once and draw() picks them by index, so the
 * ReportPages must outlive this object, and fonts added to it later are not seen.
 */
#include "platform/reports/PagePainter.h"

#include <QPaintDevice>
#include <QPainter>

namespace plat {

PagePainter::PagePainter(const ReportPages& pages) : m_pages(pages) {
    m_fonts.reserve(pages.fonts.size());
    for (const ReportFont& font : pages.fonts)
        m_fonts.push_back(font.toQFont());
}

void PagePainter::draw(QPainter& painter, int index) const {
    if (index < 0 || index >= m_pages.pageCount())
        return;
    // At 96 dpi a millimetre is about 3.78 pixels, so paper 210 wide takes about 794. The
    // horizontal resolution serves both directions.
    const double perMm = painter.device()->logicalDpiX() / 25.4;
    const auto px = [perMm](const QRectF& mm) {
        return QRectF(mm.x() * perMm, mm.y() * perMm, mm.width() * perMm, mm.height() * perMm);
    };
    const auto pen = [perMm](QRgb color, double widthMm) {
        // Square caps reach half a pen width past the ends, which closes the corner where two
        // separate edge lines meet.
        return QPen(QColor::fromRgb(color), widthMm * perMm, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    };

    painter.save();
    painter.setBrush(Qt::NoBrush);
    // These remember the font and pen last set, so a run of texts in one style sets them once.
    int currentFont = -1;
    QRgb currentColor = 0;
    bool textPen = false;
    for (const PageItem& item : m_pages.pages[size_t(index)].items) {
        if (const auto* text = std::get_if<PageText>(&item)) {
            if (text->font != currentFont && text->font >= 0 && text->font < int(m_fonts.size())) {
                painter.setFont(m_fonts[size_t(text->font)]);
                currentFont = text->font;
            }
            if (!textPen || text->color != currentColor) {
                painter.setPen(QColor::fromRgb(text->color));
                currentColor = text->color;
                textPen = true;
            }
            const QRectF box = px(text->box);
            // Keeps the gap of a right-aligned text that ends in a space.
            const int flags = text->flags | Qt::TextIncludeTrailingSpaces;
            if (text->clip) {
                painter.save();
                // Font and pen are set before the save, so the restore takes back the clip alone
                // and the remembered state stays true.
                painter.setClipRect(box, Qt::IntersectClip);
                painter.drawText(box, flags, text->text);
                painter.restore();
            } else {
                painter.drawText(box, flags, text->text);
            }
        } else if (const auto* frame = std::get_if<PageFrame>(&item)) {
            painter.setPen(pen(frame->color, frame->penWidth));
            // The frame's pen has replaced the text's, so the next text must set its own even in
            // an unchanged colour.
            textPen = false;
            painter.drawRect(px(frame->box));
        } else if (const auto* line = std::get_if<PageLine>(&item)) {
            painter.setPen(pen(line->color, line->penWidth));
            textPen = false;
            painter.drawLine(QLineF(line->line.p1() * perMm, line->line.p2() * perMm));
        } else if (const auto* fill = std::get_if<PageFill>(&item)) {
            painter.fillRect(px(fill->box), QColor::fromRgb(fill->color));
        }
    }
    painter.restore();
}

} // namespace plat
