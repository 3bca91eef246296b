/*
 * Creates elements inside the band, which owns them and keeps them in the order they were added;
 * the returned references stay valid while the band lives.
 */
#include "platform/reports/QRBand.h"

namespace plat {

TQRLabel& TQRBand::addLabel(const QString& name) {
    auto label = std::make_unique<TQRLabel>(name);
    TQRLabel& added = *label;
    m_elements.push_back(std::move(label));
    return added;
}

TQRDBText& TQRBand::addDBText(const QString& name) {
    auto text = std::make_unique<TQRDBText>(name);
    TQRDBText& added = *text;
    m_elements.push_back(std::move(text));
    return added;
}

} // namespace plat
