#include "platform/text/TextSize.h"

namespace plat {

namespace {

// Whether the UTF-16 unit at `i` starts a surrogate pair.
bool pairAt(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

} // namespace

QString cutToSize(const QString& text, int size) {
    if (text.size() <= size) // never more characters than units
        return text;
    qsizetype units = 0;
    for (int chars = 0; units < text.size() && chars < size; ++chars)
        units += pairAt(text, units) ? 2 : 1;
    return text.left(units);
}

qsizetype characterCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype units = 0; units < text.size(); ++count)
        units += pairAt(text, units) ? 2 : 1;
    return count;
}

} // namespace plat
