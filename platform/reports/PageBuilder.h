#pragma once

#include "platform/reports/ReportPages.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <memory>
#include <vector>

namespace plat {

class TQRBand;
class TQRPrintable;
struct TQRFrame;

// Lays bands out on pages, top to bottom: a band that does not fit above the bottom
// margin begins a new page, which starts with the page header band.
class PageBuilder {
public:
    // `margins` in millimetres; `pageHeader` may be null.
    PageBuilder(ReportPages& pages, const QMarginsF& margins, TQRBand* pageHeader);
    ~PageBuilder();
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    // Begins the first page, with its page header.
    void begin();
    // Runs the band's before-print event, places the band (on a new page when it does
    // not fit), then runs its after-print event.
    void printBand(TQRBand& band);

private:
    void newPage();
    void place(const TQRBand& band);
    void placeElement(const TQRPrintable& element, const QPointF& origin, QRgb bandColor);
    void addFrame(const QRectF& box, const TQRFrame& frame);
    double textWidth(int font, const QString& text);

    ReportPages& m_pages;
    QMarginsF m_margins;
    TQRBand* m_pageHeader;
    double m_y = 0;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics; // by font index
};

} // namespace plat
