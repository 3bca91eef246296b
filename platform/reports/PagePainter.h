#pragma once

#include "platform/reports/ReportPages.h"

#include <QFont>
#include <vector>

class QPainter;

namespace plat {

// Draws the pages of a report on any paint device: the preview, a printer, a PDF.
class PagePainter {
public:
    explicit PagePainter(const ReportPages& pages);

    // Draws page `index` with the paper's top-left corner at the painter's origin, at the
    // device's resolution (a scale set on the painter zooms the whole page).
    void draw(QPainter& painter, int index) const;

private:
    const ReportPages& m_pages;
    std::vector<QFont> m_fonts;
};

} // namespace plat
