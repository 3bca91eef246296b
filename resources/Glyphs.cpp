#include "resources/Glyphs.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace layout {

QPixmap glyph(QStringView path) {
    static const bool loaded = (initResources(), true);
    Q_UNUSED(loaded);
    return QPixmap(path.toString());
}

} // namespace layout
