/*
 * Turns font metrics into downward offsets that are never negative.
 */
#include "ui/BaselineAlign.h"

#include <QFontMetrics>

#include <algorithm>

namespace BaselineAlign {

int textOffset(const QFont& tallest, const QFont& font)
{
    // Ascents 20 and 12 give 8.
    return std::max(0, QFontMetrics(tallest).ascent() - QFontMetrics(font).ascent());
}

int iconOffset(const QFont& font, int iconSize)
{
    // Height 20 and icon 14 give 3.
    return std::max(0, (QFontMetrics(font).height() - iconSize) / 2);
}

} // namespace BaselineAlign
