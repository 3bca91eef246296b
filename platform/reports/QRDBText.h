#pragma once

#include "platform/reports/QRPrintable.h"

namespace plat {

class TDataSet;

// The value of a field of a dataset's current row.
class TQRDBText : public TQRPrintable {
public:
    explicit TQRDBText(QString name) : TQRPrintable(std::move(name)) {}

    void setDataSet(TDataSet* dataSet) { m_dataSet = dataSet; }
    TDataSet* dataSet() const { return m_dataSet; }
    void setDataField(const QString& fieldName) { m_dataField = fieldName; }
    const QString& dataField() const { return m_dataField; }
    // A number mask ("#,##0.00 "): numeric fields print their value in it, an empty one
    // as zero; other fields, or no mask, print the field's display text.
    void setMask(const QString& mask) { m_mask = mask; }
    const QString& mask() const { return m_mask; }

    // Empty without a dataset or a current row; a value the mask cannot format prints
    // as an empty box. A field the dataset lacks raises the dataset's error.
    QString text() const override;

private:
    TDataSet* m_dataSet = nullptr;
    QString m_dataField;
    QString m_mask;
};

} // namespace plat
