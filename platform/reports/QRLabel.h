#pragma once

#include "platform/reports/QRPrintable.h"

namespace plat {

// A fixed text; handlers may change it before its band prints.
class TQRLabel : public TQRPrintable {
public:
    explicit TQRLabel(QString name) : TQRPrintable(std::move(name)) {}

    void setCaption(const QString& caption) { m_caption = caption; }
    const QString& caption() const { return m_caption; }
    QString text() const override { return m_caption; }

private:
    QString m_caption;
};

} // namespace plat
