/*
 * Converts user text to numbers and integers back to text. The parsers check the grammar character
 * by character and throw EConvertError quoting the original text, untrimmed, whenever something is
 * left over or out of range. For floats the accepted characters are first rewritten into a
 * locale-free string, which std::from_chars then converts, so the regional separator never reaches
 * the standard library.
 */
#include "platform/text/Convert.h"

#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace plat {

namespace {

[[noreturn]] void invalidInteger(const QString& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

[[noreturn]] void invalidFloat(const QString& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// ASCII digits only; QChar::isDigit would also admit other scripts' digits, which the subtraction
// of '0' and the casts to char below cannot handle.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// Decimal, or hexadecimal after "$" or "0x"; an optional sign goes before either.
int strToInt(const QString& text) {
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    // Catches blank text, a lone sign and a bare prefix such as "$" or "0x".
    if (s.isEmpty())
        invalidInteger(text);
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const qint64 limit =
        negative ? qint64(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (QChar c : s) {
        const char16_t lower = c.toLower().unicode();
        int digit = -1;
        if (isDigit(c))
            digit = c.unicode() - u'0';
        else if (base == 16 && lower >= u'a' && lower <= u'f')
            digit = lower - u'a' + 10;
        if (digit < 0)
            invalidInteger(text);
        magnitude = magnitude * base + digit;
        // Checked after each digit, so magnitude never grows far enough to overflow qint64,
        // however long the text. Hexadecimal does not wrap to negative: "$FFFFFFFF" is 4294967295
        // and is refused.
        if (magnitude > limit)
            invalidInteger(text);
    }
    return int(negative ? -magnitude : magnitude);
}

double strToFloat(const QString& text) {
    return strToFloat(text, formatSettings());
}

// Accepts [sign] digits [separator digits] [e [sign] digits] with at least one digit
// in the mantissa; blanks around the text are allowed.
double strToFloat(const QString& text, const FormatSettings& settings) {
    const QStringView s = QStringView(text).trimmed();
    // With ',' as the separator, "+1,5e3" becomes "+1.5e3" here and gives 1500.
    std::string machine;
    machine.reserve(s.size());
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        machine += char(s[i++].unicode());
    int mantissaDigits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++mantissaDigits)
        machine += char(s[i].unicode());
    if (i < s.size() && s[i] == settings.decimalSeparator) {
        machine += '.';
        for (++i; i < s.size() && isDigit(s[i]); ++i, ++mantissaDigits)
            machine += char(s[i].unicode());
    }
    // Either side of the separator may be empty, but not both: ",5" and "5," pass, "," and "e5" do
    // not. This also guarantees that machine is not empty when front() is read below.
    if (mantissaDigits == 0)
        invalidFloat(text);
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        machine += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            machine += char(s[i++].unicode());
        int exponentDigits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i, ++exponentDigits)
            machine += char(s[i].unicode());
        if (exponentDigits == 0)
            invalidFloat(text);
    }
    // Anything unread is an error, including a thousands separator or a blank inside the number.
    if (i != s.size())
        invalidFloat(text);

    // from_chars takes no leading '+'.
    const char* first = machine.data() + (machine.front() == '+' ? 1 : 0);
    const char* last = machine.data() + machine.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The grammar is already checked, so this mainly refuses magnitudes a double cannot hold, such
    // as "1e999".
    if (error != std::errc() || end != last || !std::isfinite(value))
        invalidFloat(text);
    return value;
}

QString intToStr(qint64 value) {
    return QString::number(value);
}

} // namespace plat
