#pragma once

#include "ui/ColorPair.h"

// The colours of the charts of a run, beside the theme's; made once and kept.
namespace GraphStyle {

const ColorPair& chip();   // chip temperature; battery level, CPU; the sparkline and its peak
const ColorPair& ssd();    // SSD temperature
const ColorPair& bat();    // battery temperature
const ColorPair& closed(); // closed-lid spans (translucent)
const ColorPair& guide();  // the 85 and 95 degree guides
const ColorPair& grid();   // grid lines of both axes

} // namespace GraphStyle
