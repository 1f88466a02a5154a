#pragma once

#include "ui/ColorPair.h"

// The colours of every view, each a light and dark pair, and the common corner radius.
namespace Theme {

const ColorPair& ground();    // windows and screens; fill of chips and raised buttons
const ColorPair& groundNS();  // the same colour, for window backgrounds
const ColorPair& surface();   // boxes and cards on the ground, segment tracks
const ColorPair& hover();     // hover fill, progress track
const ColorPair& line();      // dividers and borders
const ColorPair& ink();       // primary text
const ColorPair& sub();       // secondary text and minor icons
const ColorPair& accent();    // primary fill, selection, focus ring
const ColorPair& accentInk(); // text on accent
const ColorPair& accentSoft();
const ColorPair& run();
const ColorPair& runSoft();
const ColorPair& pause();
const ColorPair& pauseSoft();
const ColorPair& stop();
const ColorPair& stopSoft();

// Boxes, cards, tiles, chips, buttons and focus rings.
inline constexpr qreal radius = 6;

} // namespace Theme
