#pragma once

#include <QFont>

// Offsets that put widgets of different fonts on one first baseline in a top-aligned row.
namespace BaselineAlign {

// How far below a text of `tallest` a text of `font` starts, so their baselines meet.
int textOffset(const QFont& tallest, const QFont& font);
// How far below the top of a first line of `font` an icon of `iconSize` starts, so it sits
// centred on that line.
int iconOffset(const QFont& font, int iconSize);

} // namespace BaselineAlign
