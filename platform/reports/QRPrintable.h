#pragma once

#include "platform/reports/ReportFont.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <Qt>

namespace plat {

// Lines drawn along the edges of a box, centred on them.
struct TQRFrame {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
    double width = 0.2; // millimetres
    QRgb color = qRgb(0, 0, 0);

    static TQRFrame all() { return {true, true, true, true}; }
    bool any() const { return top || bottom || left || right; }
    bool complete() const { return top && bottom && left && right; }
};

// An element printed in a band: a box with its text. Positions and sizes are in
// millimetres from the band's top-left corner.
class TQRPrintable {
public:
    explicit TQRPrintable(QString name) : m_name(std::move(name)) {}
    virtual ~TQRPrintable() = default;
    TQRPrintable(const TQRPrintable&) = delete;
    TQRPrintable& operator=(const TQRPrintable&) = delete;

    const QString& name() const { return m_name; }

    void setBounds(double left, double top, double width, double height) {
        m_bounds = QRectF(left, top, width, height);
    }
    const QRectF& bounds() const { return m_bounds; }
    // On: the width follows the printed text.
    void setAutoSize(bool on) { m_autoSize = on; }
    bool autoSize() const { return m_autoSize; }
    void setFont(const ReportFont& font) { m_font = font; }
    const ReportFont& font() const { return m_font; }
    void setFontColor(QRgb color) { m_fontColor = color; }
    QRgb fontColor() const { return m_fontColor; }
    // The background; printed where it differs from the band's colour.
    void setColor(QRgb color) { m_color = color; }
    QRgb color() const { return m_color; }
    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight; the text is centred vertically.
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    Qt::Alignment alignment() const { return m_alignment; }
    // On: the text wraps at word boundaries within the width; what does not fit in the
    // box is cut, as it is without wrapping.
    void setWordWrap(bool on) { m_wordWrap = on; }
    bool wordWrap() const { return m_wordWrap; }
    void setFrame(const TQRFrame& frame) { m_frame = frame; }
    const TQRFrame& frame() const { return m_frame; }

    // The text as it prints now.
    virtual QString text() const = 0;

private:
    QString m_name;
    QRectF m_bounds;
    bool m_autoSize = false;
    ReportFont m_font;
    QRgb m_fontColor = qRgb(0, 0, 0);
    QRgb m_color = qRgb(255, 255, 255);
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_wordWrap = false;
    TQRFrame m_frame;
};

} // namespace plat
