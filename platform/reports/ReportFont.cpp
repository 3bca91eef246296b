/*
 * Builds the Qt font for a report font, registering the fallback families before the first one is
 * made.
 */
#include "platform/reports/ReportFont.h"

namespace plat {

namespace {

void substituteFamilies() {
    // The substitution table is shared by the whole program, so the static initialiser fills it
    // just once.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QFont ReportFont::toQFont() const {
    substituteFamilies();
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

} // namespace plat
