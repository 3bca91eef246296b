#pragma once

#include <QString>

namespace plat {

struct FormatSettings;

// Text to number with the platform's messages:
// "'%s' is not a valid integer value" / "'%s' is not a valid floating point value".
// Both throw EConvertError. Integers are 32-bit signed; blanks around the text are allowed.
int strToInt(const QString& text);
// Uses the decimal separator of the given settings (default: the current ones); no
// thousands separators are accepted.
double strToFloat(const QString& text);
double strToFloat(const QString& text, const FormatSettings& settings);

// Decimal text without separators, '-' in front of negatives.
QString intToStr(qint64 value);

} // namespace plat
