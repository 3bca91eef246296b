#pragma once

#include <QPixmap>
#include <QStringView>

namespace layout {

// A button glyph of the program's resources, by its resource path (":/glyphs/...").
QPixmap glyph(QStringView path);

} // namespace layout
