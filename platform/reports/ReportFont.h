#pragma once

#include <QFont>
#include <QString>

namespace plat {

// A font of a report: family, size in points and style. "Arial" and "Times New Roman"
// are drawn with their metric-compatible substitutes where the machine lacks them.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont&) const = default;

    // The Qt font, unhinted so that text has the same width on the screen, a printer and
    // a PDF.
    QFont toQFont() const;
};

} // namespace plat
