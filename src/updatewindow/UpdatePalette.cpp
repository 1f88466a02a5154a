/*
 * Holds the update window's two colour tables and derives its fonts from the application's font.
 * Both tables fill the fields of Palette by position, so their order must follow the declaration.
 */
#include "updatewindow/UpdatePalette.h"

#include <QApplication>

// A tint replaces the accent in both appearances. In the dark one it also turns the text on the
// accent white; in the light one that text is white anyway.
Palette Palette::of(Appearance scheme, const std::optional<UpdateTint>& tint)
{
    if (scheme == Appearance::dark)
        return {hexColor(0x1F2226),
                hexColor(0x2A2E33),
                hexColor(0x343940),
                hexColor(0x3D434A),
                hexColor(0xE8EAED),
                hexColor(0xA7AFB8),
                hexColor(tint ? tint->dark : 0x9DB8D3),
                hexColor(tint ? 0xFFFFFF : 0x12202E),
                hexColor(0x72C99D),
                hexColor(0xE59292),
                hexColor(0xE59292, 0.14)};
    return {hexColor(0xFFFFFF),
            hexColor(0xF1F2F4),
            hexColor(0xE6E8EB),
            hexColor(0xD9DCE0),
            hexColor(0x1D2329),
            hexColor(0x5D6670),
            hexColor(tint ? tint->light : 0x2C4A6B),
            hexColor(0xFFFFFF),
            hexColor(0x2B7A56),
            hexColor(0xA33D3D),
            hexColor(0xA33D3D, 0.10)};
}

QFont Palette::font(int points, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // Taken as pixels, so 13 gives a 13 pixel font.
    font.setPixelSize(points);
    font.setWeight(weight);
    return font;
}
