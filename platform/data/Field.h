#pragma once

#include "platform/data/DataTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace plat {

class TDataSet;

// A persistent field of a dataset. Reads and writes go to the dataset's active row:
// the current row, or the row a DisplayRow scope has made active.
class TField {
public:
    TField(TDataSet& dataSet, QString fieldName, TFieldType type, int size, TFieldKind kind);

    TDataSet& dataSet() const { return m_dataSet; }
    const QString& fieldName() const { return m_fieldName; }
    QString name() const; // dataset name + field name: "TFormulacao1Produto"
    TFieldType dataType() const { return m_type; }
    TFieldKind fieldKind() const { return m_kind; }
    int size() const { return m_size; }
    int index() const { return m_index; }
    bool isNumeric() const;

    const QString& displayLabel() const { return m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    // Currency shown with the system's currency format (when it has no display format).
    bool currency() const { return m_currency; }
    void setCurrency(bool on) { m_currency = on; }
    bool readOnly() const { return m_readOnly || m_type == TFieldType::AutoInc; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

    // Lookup definition (fieldKind() == Lookup).
    const QString& keyFields() const { return m_keyFields; }
    TDataSet* lookupDataSet() const { return m_lookupDataSet; }
    const QString& lookupKeyFields() const { return m_lookupKeyFields; }
    const QString& lookupResultField() const { return m_lookupResultField; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const; // "" when null
    double asFloat() const;   // 0 when null; EConvertError for text that is no number
    int asInteger() const;    // 0 when null
    QDateTime asDateTime() const;
    void setValue(const QVariant& value);
    void setAsString(const QString& text); // cut to size() for text fields ("" is null); parsed for others
    void setAsFloat(double value);
    void setAsInteger(int value);
    void setAsDateTime(const QDateTime& value);
    void clear();

    // Text for display (display format, currency) and the text an editor starts from.
    QString displayText() const;
    QString editText() const;

    // Runs after a value has been written into the field (whether or not it changed).
    std::function<void(TField&)> onChange;

private:
    friend class TDataSet;
    friend class TTable;
    friend class LookupFields;
    TDataSet& m_dataSet;
    QString m_fieldName;
    TFieldType m_type;
    int m_size;
    TFieldKind m_kind;
    int m_index = -1;
    int m_slot = -1; // data: column of the row store; calculated: slot of the calc buffer
    QString m_displayLabel;
    QString m_displayFormat;
    bool m_currency = false;
    bool m_readOnly = false;
    bool m_visible = true;
    QString m_keyFields;
    TDataSet* m_lookupDataSet = nullptr;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

} // namespace plat
