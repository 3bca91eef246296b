/*
 * Converts a field's value between the dataset's variant and text, numbers and dates. A field
 * keeps no value itself: reads go through value() to the dataset's fieldValue(), and writes
 * through setValue() to its setFieldValue(). The typed readers turn null into empty text, zero or
 * an invalid date, so only isNull() tells a null from a real zero or empty text.
 */
#include "platform/data/Field.h"

#include "platform/data/Dataset.h"
#include "platform/data/RowStore.h"
#include "platform/text/Convert.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/TextSize.h"

namespace plat {

namespace {

QString floatToStr(double value) {
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives 0.3. Very large or small
    // values come out with an exponent and are written again with six decimals: 0.00001 becomes
    // "1e-05", then "0.000010".
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e')))
        text = QString::number(value, 'f', 6);
    return text.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
}

} // namespace

// The label starts as a copy of m_fieldName, not of the parameter, which has been moved from by
// then; m_fieldName must therefore stay declared before m_displayLabel.
TField::TField(TDataSet& dataSet, QString fieldName, TFieldType type, int size, TFieldKind kind)
    : m_dataSet(dataSet), m_fieldName(std::move(fieldName)), m_type(type), m_size(size), m_kind(kind),
      m_displayLabel(m_fieldName) {}

QString TField::name() const {
    return m_dataSet.name() + m_fieldName;
}

bool TField::isNumeric() const {
    // Defined by exclusion: a type added to TFieldType counts as numeric until it is named here.
    return m_type != TFieldType::String && m_type != TFieldType::DateTime;
}

QVariant TField::value() const {
    return m_dataSet.fieldValue(*this);
}

bool TField::isNull() const {
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString TField::asString() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (m_type) {
    case TFieldType::String:
        return v.toString();
    case TFieldType::Float:
    case TFieldType::Currency:
        return floatToStr(v.toDouble());
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        return intToStr(v.toLongLong());
    case TFieldType::DateTime:
        // setAsString() parses this same pattern, so change both together. Milliseconds are
        // dropped.
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return v.toString();
}

double TField::asFloat() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (m_type == TFieldType::String)
        return strToFloat(v.toString());
    return v.toDouble();
}

int TField::asInteger() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (m_type == TFieldType::String)
        return strToInt(v.toString());
    // Rounds to the nearest whole number: 2.6 gives 3, where a plain cast would give 2.
    if (m_type == TFieldType::Float || m_type == TFieldType::Currency)
        return int(qRound64(v.toDouble()));
    return v.toInt();
}

QDateTime TField::asDateTime() const {
    const QVariant v = value();
    return v.isValid() && !v.isNull() ? RowStore::normalised(TFieldType::DateTime, v).toDateTime()
                                      : QDateTime();
}

void TField::setValue(const QVariant& value) {
    m_dataSet.setFieldValue(*this, value);
}

void TField::setAsString(const QString& text) {
    switch (m_type) {
    case TFieldType::String:
        // A size of 0 means no limit. Blank text is stored as text here, while the other types
        // turn it into null.
        setValue(m_size > 0 ? cutToSize(text, m_size) : text);
        return;
    case TFieldType::Float:
    case TFieldType::Currency:
        setValue(text.trimmed().isEmpty() ? QVariant() : QVariant(strToFloat(text)));
        return;
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        setValue(text.trimmed().isEmpty() ? QVariant() : QVariant(strToInt(text)));
        return;
    case TFieldType::DateTime: {
        if (text.trimmed().isEmpty()) {
            setValue({});
            return;
        }
        QDateTime dt = QDateTime::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        // A date without a time is taken as the start of that day. An invalid date stays invalid
        // through startOfDay(), so the one check below covers both patterns.
        if (!dt.isValid())
            dt = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy")).startOfDay();
        if (!dt.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
        setValue(dt);
        return;
    }
    }
}

// The typed setters hand the value on as it is; the parsing and cutting in setAsString() do not
// apply to them.
void TField::setAsFloat(double value) {
    setValue(value);
}
void TField::setAsInteger(int value) {
    setValue(value);
}
void TField::setAsDateTime(const QDateTime& value) {
    setValue(value);
}
void TField::clear() {
    setValue(QVariant());
}

QString TField::displayText() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    if (isNumeric()) {
        // A display format wins over the currency flag; a number with neither falls through to
        // asString().
        if (!m_displayFormat.isEmpty())
            return formatFloat(m_displayFormat, v.toDouble());
        if (m_currency)
            return formatCurrency(v.toDouble());
    }
    if (m_type == TFieldType::DateTime) {
        const QDateTime dt = v.toDateTime();
        // Midnight shows the date alone, while asString() still writes 00:00:00.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return asString();
}

QString TField::editText() const {
    return asString();
}

} // namespace plat
