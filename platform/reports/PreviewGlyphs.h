#pragma once

#include <QIcon>

namespace plat {

enum class PreviewGlyph {
    ZoomToFit,
    ZoomTo100,
    ZoomToWidth,
    FirstPage,
    PrevPage,
    NextPage,
    LastPage,
    PrintSetup,
    Print,
    SaveReport,
    LoadReport
};

// The 16 x 16 images of the preview window's tool-bar buttons.
QIcon previewGlyph(PreviewGlyph glyph);

} // namespace plat
