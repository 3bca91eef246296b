/*
 * Shows one page of a report as a widget that sizes itself to the paper at the current zoom. The
 * setters store the new state and ask for a repaint; paintEvent() lays down surround, shadow and
 * sheet, then lets the PagePainter draw the items. That painter refers to the pages, which m_pages
 * keeps alive.
 */
#include "platform/reports/PreviewPage.h"

#include <QPaintEvent>
#include <QPainter>

namespace plat {

PreviewPage::PreviewPage(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
}

void PreviewPage::setPages(std::shared_ptr<const ReportPages> pages) {
    m_pages = std::move(pages);
    m_painter = m_pages ? std::make_unique<PagePainter>(*m_pages) : nullptr;
    // New pages start at the first one; the zoom is kept.
    m_page = 0;
    resize(sizeAt(m_zoom));
    update();
}

void PreviewPage::setPage(int index) {
    m_page = index;
    update();
}

void PreviewPage::setZoom(double zoom) {
    m_zoom = zoom;
    resize(sizeAt(zoom));
    update();
}

double PreviewPage::pixelsPerMm() const {
    return logicalDpiX() / 25.4;
}

QSize PreviewPage::sizeAt(double zoom) const {
    // Without pages the widget takes the size of an A4 sheet. At 96 dpi and zoom 1 that gives 794
    // + 20 by 1123 + 20 pixels.
    const QSizeF paper = m_pages ? m_pages->paperSize : QSizeF(210, 297);
    return QSize(qCeil(paper.width() * pixelsPerMm() * zoom) + 2 * Surround,
                 qCeil(paper.height() * pixelsPerMm() * zoom) + 2 * Surround);
}

void PreviewPage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    if (!m_pages)
        return;
    const QSizeF paper = m_pages->paperSize * pixelsPerMm() * m_zoom;
    const QRectF sheet(Surround, Surround, paper.width(), paper.height());
    painter.fillRect(sheet.translated(3, 3), QColor(64, 64, 64));
    painter.fillRect(sheet, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(sheet.topLeft());
    // PagePainter turns millimetres into pixels itself, so the scale holds the zoom alone and the
    // clip below is in unzoomed pixels.
    painter.scale(m_zoom, m_zoom);
    painter.setClipRect(QRectF(QPointF(0, 0), m_pages->paperSize * pixelsPerMm()));
    m_painter->draw(painter, m_page);
}

} // namespace plat
