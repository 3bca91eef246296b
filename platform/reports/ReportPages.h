#pragma once

#include "platform/reports/ReportFont.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <variant>
#include <vector>

namespace plat {

// What a produced page holds, in millimetres from the paper's top-left corner, drawn in
// the order held. The same pages feed the preview, the printer and the saved file.
struct PageFill {
    QRectF box;
    QRgb color;
    bool operator==(const PageFill&) const = default;
};

// A rectangle's outline; the pen is centred on the box's edges.
struct PageFrame {
    QRectF box;
    double penWidth;
    QRgb color;
    bool operator==(const PageFrame&) const = default;
};

struct PageLine {
    QLineF line;
    double penWidth;
    QRgb color;
    bool operator==(const PageLine&) const = default;
};

// Text in a box: `flags` are Qt alignment flags, with Qt::TextWordWrap to wrap at word
// boundaries; `clip` cuts what falls outside the box.
struct PageText {
    QRectF box;
    QString text;
    int font; // index into ReportPages::fonts
    QRgb color;
    int flags;
    bool clip;
    bool operator==(const PageText&) const = default;
};

using PageItem = std::variant<PageFill, PageFrame, PageLine, PageText>;

struct ReportPage {
    std::vector<PageItem> items;
    bool operator==(const ReportPage&) const = default;
};

// The pages of one production of a report, device-independent.
struct ReportPages {
    QSizeF paperSize{210, 297}; // millimetres
    std::vector<ReportFont> fonts;
    std::vector<ReportPage> pages;

    // Index of `font` in fonts, added when new.
    int fontIndex(const ReportFont& font);
    int pageCount() const { return int(pages.size()); }
    bool operator==(const ReportPages&) const = default;
};

} // namespace plat
