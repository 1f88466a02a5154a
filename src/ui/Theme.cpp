/*
 * Defines the theme's colours, each as a function returning one shared pair of a light and a dark
 * value. THEME_COLOR writes such a function from a name and its numbers, which choose between the
 * two make() overloads; callers take the colour for the current look from the pair with now().
 */
#include "ui/Theme.h"

namespace {

ColorPair make(quint32 light, qreal lightAlpha, quint32 dark, qreal darkAlpha)
{
    return ColorPair::pair(hexColor(light, lightAlpha), hexColor(dark, darkAlpha));
}

ColorPair make(quint32 light, quint32 dark)
{
    return make(light, 1, dark, 1);
}

} // namespace

namespace Theme {

// Each colour is built once, on first use.
#define THEME_COLOR(name, ...)                                                                                         \
    const ColorPair& name()                                                                                            \
    {                                                                                                                  \
        static const ColorPair color = make(__VA_ARGS__);                                                              \
        return color;                                                                                                  \
    }

// Two numbers give both looks an alpha of 1; four give each its own, as in runSoft, with 1 in
// light and 0.14 in dark.
THEME_COLOR(ground, 0xFFFFFF, 0x1F2226)
THEME_COLOR(surface, 0xF1F2F4, 0x2A2E33)
THEME_COLOR(hover, 0xE6E8EB, 0x343940)
THEME_COLOR(line, 0xD9DCE0, 0x3D434A)
THEME_COLOR(ink, 0x1D2329, 0xE8EAED)
THEME_COLOR(sub, 0x5D6670, 0xA7AFB8)
THEME_COLOR(accent, 0x2C4A6B, 0x9DB8D3)
THEME_COLOR(accentInk, 0xFFFFFF, 0x12202E)
THEME_COLOR(accentSoft, 0x2C4A6B, 0.07, 0x9DB8D3, 0.14)
THEME_COLOR(run, 0x2B7A56, 0x72C99D)
THEME_COLOR(runSoft, 0xE4F2EA, 1, 0x72C99D, 0.14)
THEME_COLOR(pause, 0x8A6000, 0xE0B452)
THEME_COLOR(pauseSoft, 0xFBF0D6, 1, 0xE0B452, 0.14)
THEME_COLOR(stop, 0xA33D3D, 0xE59292)
THEME_COLOR(stopSoft, 0xF7E5E5, 1, 0xE59292, 0.12)

#undef THEME_COLOR

const ColorPair& groundNS()
{
    // Returns the very same pair, so a change to ground reaches it too.
    return ground();
}

} // namespace Theme
