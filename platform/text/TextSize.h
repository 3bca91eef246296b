#pragma once

#include <QString>

namespace plat {

// A text cut to at most `size` characters, counted as the databases count them (Unicode
// code points): a character outside the Basic Multilingual Plane (two UTF-16 units, a
// surrogate pair) is kept or dropped whole, never cut in half.
QString cutToSize(const QString& text, int size);

// The number of characters of a text, counted the same way.
qsizetype characterCount(QStringView text);

} // namespace plat
