#pragma once

#include "ui/ColorPair.h"

// The colours of the charts of a run, beside the theme's.
namespace GraphStyle {

const ColorPair& chip(); // the chip temperature line

} // namespace GraphStyle
