#include "platform/text/NumberFormat.h"

#include "platform/text/Exceptions.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace plat {

namespace {

// How a number is laid out: digits required before the point, decimals required and
// allowed after it (rounded to the allowed count), and thousands grouping.
struct Layout {
    int requiredIntegerDigits = 1;
    int requiredDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
};

constexpr int SignificantDigits = 15;

// The value is first taken to 15 significant digits (what a double holds reliably),
// then rounded half away from zero to the allowed decimals, so 2.675 gives 2.68.
QString layoutNumber(double value, const Layout& layout, const FormatSettings& settings) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    // "d.dddddddddddddde+XX": 15 digits; the value is 0.digits × 10^pointPos.
    char buffer[40];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, SignificantDigits - 1);
    const std::string text(buffer, printed.ptr);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = 0;
    const char* exponentStart = text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0);
    std::from_chars(exponentStart, text.data() + text.size(), exponent);
    int pointPos = exponent + 1;

    const int keep = pointPos + layout.maxDecimals;
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        const bool roundUp = digits[keep] >= '5';
        digits.resize(keep);
        if (roundUp) {
            int i = keep - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    const auto digitAt = [&](int index) {
        return index >= 0 && index < int(digits.size()) ? digits[index] : '0';
    };

    QString integerPart;
    for (int i = 0; i < pointPos; ++i)
        integerPart += QLatin1Char(digitAt(i));
    QString fraction;
    for (int j = 0; j < layout.maxDecimals; ++j)
        fraction += QLatin1Char(digitAt(pointPos + j));

    while (integerPart.startsWith(u'0'))
        integerPart.remove(0, 1);
    const bool isZero = integerPart.isEmpty() && fraction.count(u'0') == fraction.size();
    while (fraction.size() > layout.requiredDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integerPart.size() < layout.requiredIntegerDigits)
        integerPart.prepend(QString(layout.requiredIntegerDigits - integerPart.size(), u'0'));
    if (layout.grouping) {
        for (qsizetype at = integerPart.size() - 3; at > 0; at -= 3)
            integerPart.insert(at, settings.thousandSeparator);
    }

    QString result;
    if (value < 0 && !isZero)
        result += u'-';
    result += integerPart;
    if (!fraction.isEmpty())
        result += settings.decimalSeparator + fraction;
    return result;
}

// The mask's placeholders: '0' a required digit, '#' an optional one, the first '.'
// the decimal point, ',' before the point thousands grouping. Other characters are
// literals: those before the first placeholder print before the number, the others
// after it.
struct Mask {
    QString prefix;
    QString suffix;
    Layout layout;
};

Mask parseMask(const QString& mask) {
    Mask result;
    result.layout.requiredIntegerDigits = 0;
    bool placeholderSeen = false;
    bool afterPoint = false;
    int integerRequiredFrom = -1;
    int integerPlaceholders = 0;
    for (QChar c : mask) {
        const bool placeholder = c == u'0' || c == u'#';
        if (!placeholder && c != u'.' && c != u',') {
            (placeholderSeen ? result.suffix : result.prefix) += c;
            continue;
        }
        placeholderSeen = true;
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            result.layout.grouping = result.layout.grouping || !afterPoint;
        } else if (afterPoint) {
            ++result.layout.maxDecimals;
            if (c == u'0')
                result.layout.requiredDecimals = result.layout.maxDecimals;
        } else {
            if (c == u'0' && integerRequiredFrom < 0)
                integerRequiredFrom = integerPlaceholders;
            ++integerPlaceholders;
        }
    }
    if (integerRequiredFrom >= 0)
        result.layout.requiredIntegerDigits = integerPlaceholders - integerRequiredFrom;
    return result;
}

// An optional count of plain digits; an empty text leaves the count as it is.
bool readCount(QStringView text, int& count) {
    if (text.isEmpty())
        return true;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    count = text.toInt(&ok);
    return ok;
}

FormatSettings& currentSettings() {
    static FormatSettings settings = FormatSettings::fromSystem();
    return settings;
}

} // namespace

// Reads the environment's locale into a private locale object, so the process's global
// C locale (which SQL text and files rely on) is never touched.
FormatSettings FormatSettings::fromSystem() {
    FormatSettings settings;
    const locale_t system =
        newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK | LC_CTYPE_MASK, "", locale_t(nullptr));
    if (system == locale_t(nullptr))
        return settings;
    const locale_t previous = uselocale(system);
    const lconv* conv = localeconv();
    const bool utf8 = qstrcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const auto decode = [utf8](const char* s) {
        return utf8 ? QString::fromUtf8(s) : QString::fromLatin1(s);
    };
    const QString decimal = decode(conv->decimal_point);
    const QString thousands = decode(conv->thousands_sep);
    const QString currency = decode(conv->currency_symbol);
    uselocale(previous);
    freelocale(system);

    if (!decimal.isEmpty())
        settings.decimalSeparator = decimal.front();
    if (!thousands.isEmpty())
        settings.thousandSeparator = thousands.front();
    else if (settings.decimalSeparator == u',')
        settings.thousandSeparator = u'.';
    if (!currency.isEmpty())
        settings.currencyString = currency;
    return settings;
}

const FormatSettings& formatSettings() {
    return currentSettings();
}

void setFormatSettings(const FormatSettings& settings) {
    currentSettings() = settings;
}

QString formatFloat(const QString& mask, double value) {
    return formatFloat(mask, value, formatSettings());
}

QString formatFloat(const QString& mask, double value, const FormatSettings& settings) {
    const Mask parsed = parseMask(mask);
    return parsed.prefix + layoutNumber(value, parsed.layout, settings) + parsed.suffix;
}

QString formatNumber(const QString& format, double value) {
    return formatNumber(format, value, formatSettings());
}

// "%" [width] ["." precision] "n"
QString formatNumber(const QString& format, double value, const FormatSettings& settings) {
    const auto invalid = [&format] {
        return EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    };
    if (format.size() < 2 || format.front() != u'%' || format.back().toLower() != u'n')
        throw invalid();
    const QStringView spec = QStringView(format).mid(1, format.size() - 2);
    const qsizetype point = spec.indexOf(u'.');
    int width = 0;
    int precision = point < 0 ? 2 : 0;
    if (!readCount(point < 0 ? spec : spec.left(point), width) ||
        (point >= 0 && !readCount(spec.mid(point + 1), precision)))
        throw invalid();
    const Layout layout{1, precision, precision, true};
    return layoutNumber(value, layout, settings).rightJustified(width, u' ');
}

// The currency string, a blank and the amount with two decimals; "-" goes in front.
QString formatCurrency(double value) {
    const FormatSettings& settings = formatSettings();
    QString amount = layoutNumber(value, Layout{1, 2, 2, true}, settings);
    const bool negative = amount.startsWith(u'-');
    if (negative)
        amount.remove(0, 1);
    return (negative ? QStringLiteral("-") : QString()) + settings.currencyString + u' ' + amount;
}

// Shortest text that reads back as the same double, always with '.' as the point.
QString machineNumber(double value) {
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("Invalid floating point operation"));
    char buffer[40];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, printed.ptr - buffer);
}

} // namespace plat
