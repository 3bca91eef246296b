/*
 * Draws the tool-bar images in code and returns each as an icon. previewGlyph() opens a painter on
 * a transparent pixmap and hands it to draw(), which composes the image from shared shapes and a
 * few strokes of its own. A shape leaves its pen and brush set on the painter, so code that goes
 * on drawing after one has to choose its own colours. Later strokes cover earlier ones, which
 * makes the order within an image matter.
 */
#include "platform/reports/PreviewGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace plat {

namespace {

const QColor Ink(0, 0, 0);
const QColor Paper(255, 255, 255);
const QColor Navy(0, 0, 128);
const QColor Grey(128, 128, 128);
const QColor Silver(192, 192, 192);
const QColor Olive(128, 128, 0);
const QColor Yellow(255, 255, 0);

// A sheet with grey lines for text, 2 apart and kept off the edges: a box from 2.5 to 13.5 gets
// lines at 4.5, 6.5, 8.5 and 10.5.
void page(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
    p.setPen(QPen(Grey, 1));
    for (double y = r.top() + 2; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// The arrow points from the base to the tip, centred on y 8: tip 4 with base 11 points left, tip
// 12 with base 5 points right.
void triangle(QPainter& p, double tipX, double baseX) {
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawPolygon(QPolygonF({QPointF(tipX, 8), QPointF(baseX, 3), QPointF(baseX, 13)}));
}

// Spans 3 to 13 in height, the same as the base of a triangle, so the two line up.
void bar(QPainter& p, double x) {
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawRect(QRectF(x, 3, 2, 10));
}

// The sheet coming out is drawn after the body because it overlaps the body's lower edge.
void printer(QPainter& p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 6)); // sheet in the feeder
    p.setBrush(Silver);
    p.drawRect(QRectF(1.5, 7.5, 13, 5)); // body
    p.setBrush(Paper);
    p.drawRect(QRectF(3.5, 11.5, 9, 3)); // sheet coming out
    p.setPen(QPen(Qt::green, 1));
    p.drawPoint(QPointF(12.5, 9.5));
}

void draw(QPainter& p, PreviewGlyph glyph) {
    switch (glyph) {
    case PreviewGlyph::ZoomToFit:
        p.setPen(QPen(Grey, 1, Qt::DotLine));
        // No brush is set yet, so this is an outline with nothing inside; the page then sits
        // centred in it.
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        page(p, QRectF(4.5, 2.5, 7, 11));
        break;
    case PreviewGlyph::ZoomTo100: {
        page(p, QRectF(1.5, 0.5, 13, 15));
        QFont font;
        // A size in pixels keeps the text within the 16-pixel image whatever the screen's
        // resolution.
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Navy);
        // Blanks the grey lines behind the text, so it has to come before drawText().
        p.fillRect(QRectF(2, 5, 12, 7), Paper);
        p.drawText(QRectF(0, 4, 16, 9), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case PreviewGlyph::ZoomToWidth:
        page(p, QRectF(0.5, 2.5, 15, 11));
        p.setPen(QPen(Navy, 1));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.drawLine(QPointF(2, 8), QPointF(4, 6));
        p.drawLine(QPointF(2, 8), QPointF(4, 10));
        p.drawLine(QPointF(14, 8), QPointF(12, 6));
        p.drawLine(QPointF(14, 8), QPointF(12, 10));
        break;
    case PreviewGlyph::FirstPage:
        // The bar ends at 5, just where the triangle's tip begins; LastPage mirrors this at 11.
        bar(p, 3);
        triangle(p, 5, 12);
        break;
    case PreviewGlyph::PrevPage:
        triangle(p, 4, 11);
        break;
    case PreviewGlyph::NextPage:
        triangle(p, 12, 5);
        break;
    case PreviewGlyph::LastPage:
        triangle(p, 11, 4);
        bar(p, 11);
        break;
    case PreviewGlyph::PrintSetup:
        printer(p);
        p.setPen(QPen(Navy, 1.5));
        p.drawLine(QPointF(10, 15), QPointF(15, 10)); // a small wrench handle
        p.setBrush(Navy);
        p.drawEllipse(QPointF(14, 11), 1.5, 1.5);
        break;
    case PreviewGlyph::Print:
        printer(p);
        break;
    case PreviewGlyph::SaveReport:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Navy);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Paper);
        p.drawRect(QRectF(3.5, 1.5, 9, 6)); // label
        p.setBrush(Silver);
        p.drawRect(QRectF(4.5, 10.5, 7, 4)); // shutter
        break;
    case PreviewGlyph::LoadReport: {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Olive);
        p.drawRect(QRectF(0.5, 4.5, 12, 10)); // folder back
        p.setBrush(Yellow);
        // The folder's front: its lower corners meet those of the back, and its upper edge is
        // shifted 3 to the right so that it looks open.
        p.drawPolygon(
            QPolygonF({QPointF(0.5, 14.5), QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(12.5, 14.5)}));
        p.setPen(QPen(Navy, 1.5));
        p.drawLine(QPointF(8, 1), QPointF(12, 1));
        p.drawLine(QPointF(12, 1), QPointF(12, 5));
        break;
    }
    }
}

} // namespace

QIcon previewGlyph(PreviewGlyph glyph) {
    QPixmap pixmap(16, 16);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the icon takes the pixmap.
        QPainter painter(&pixmap);
        draw(painter, glyph);
    }
    return QIcon(pixmap);
}

} // namespace plat
