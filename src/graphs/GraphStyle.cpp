/*
 * Hands out fixed colour pairs by reference. Each function builds its pair in a local static on
 * the first call, so callers may keep the reference and no order of start-up between files
 * matters.
 */
#include "graphs/GraphStyle.h"

#include "ui/Theme.h"

namespace GraphStyle {

const ColorPair& chip()
{
    static const ColorPair color = ColorPair::pair(hexColor(0x3A6CB0), hexColor(0x5A8BE0));
    return color;
}

const ColorPair& ssd()
{
    static const ColorPair color = ColorPair::pair(hexColor(0x1F9A8E), hexColor(0x1FAE9C));
    return color;
}

const ColorPair& bat()
{
    static const ColorPair color = ColorPair::pair(hexColor(0xC9792A), hexColor(0xD2862C));
    return color;
}

const ColorPair& closed()
{
    static const ColorPair color = ColorPair::pair(hexColor(0x5D6670, 0.10), hexColor(0xA7AFB8, 0.12));
    return color;
}

const ColorPair& guide()
{
    // The theme's pair is copied once; later calls return this copy.
    static const ColorPair color = Theme::stop();
    return color;
}

const ColorPair& grid()
{
    static const ColorPair color = ColorPair::pair(hexColor(0xECEEF1), hexColor(0x2F3338));
    return color;
}

} // namespace GraphStyle
