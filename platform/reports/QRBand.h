#pragma once

#include "platform/reports/QRDBText.h"
#include "platform/reports/QRLabel.h"

#include <functional>
#include <memory>
#include <vector>

namespace plat {

enum class TQRBandType { PageHeader, Title, GroupHeader, SubDetail, GroupFooter, Summary };

// A horizontal strip of a report, the width of the page between the margins, holding
// elements. Its height is in millimetres.
class TQRBand {
public:
    TQRBand(QString name, TQRBandType type) : m_name(std::move(name)), m_type(type) {}
    virtual ~TQRBand() = default;
    TQRBand(const TQRBand&) = delete;
    TQRBand& operator=(const TQRBand&) = delete;

    const QString& name() const { return m_name; }
    TQRBandType bandType() const { return m_type; }
    void setHeight(double height) { m_height = height; }
    double height() const { return m_height; }
    void setColor(QRgb color) { m_color = color; }
    QRgb color() const { return m_color; }
    // Rules along the band's edges.
    void setFrame(const TQRFrame& frame) { m_frame = frame; }
    const TQRFrame& frame() const { return m_frame; }

    TQRLabel& addLabel(const QString& name);
    TQRDBText& addDBText(const QString& name);
    const std::vector<std::unique_ptr<TQRPrintable>>& elements() const { return m_elements; }

    // Run once for every time the band comes to print: before it is placed (clearing
    // printBand leaves it out) and after it (bandPrinted: whether it was placed).
    std::function<void(TQRBand& sender, bool& printBand)> beforePrint;
    std::function<void(TQRBand& sender, bool bandPrinted)> afterPrint;

private:
    QString m_name;
    TQRBandType m_type;
    double m_height = 10;
    QRgb m_color = qRgb(255, 255, 255);
    TQRFrame m_frame;
    std::vector<std::unique_ptr<TQRPrintable>> m_elements;
};

} // namespace plat
