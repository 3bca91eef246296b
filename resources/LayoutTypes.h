#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringView>

// What window layouts are made of: positions and sizes in pixels (left, top within the
// parent; width x height), captions, hints, fonts and colours.
namespace layout {

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

struct Font {
    QStringView family;
    int pixelHeight;
};

struct Caption {
    QStringView text;
    Rect rect;
};

// A label sized to its caption.
struct Label {
    QStringView text;
    int left;
    int top;
};

struct SpeedButton {
    Rect rect;
    QStringView hint;
    QStringView glyph; // resource path
};

// A grid column; a null title (QStringView()) leaves the field's name as the title.
struct GridColumn {
    QStringView fieldName;
    QStringView title;
    int width;
    bool readOnly;
};

// A font by family and pixel height (the machine may map a family it lacks to another).
inline QFont fontOf(const Font& font) {
    QFont result(font.family.toString());
    result.setPixelSize(font.pixelHeight);
    return result;
}

inline QRect rectOf(const Rect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

inline constexpr QRgb Blue = qRgb(0, 0, 255);
inline constexpr QRgb White = qRgb(255, 255, 255);
inline constexpr QStringView SansSerif = u"MS Sans Serif";
inline constexpr QStringView Times = u"Times New Roman";

} // namespace layout
