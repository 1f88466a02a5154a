#include "graphs/GraphStyle.h"

namespace GraphStyle {

const ColorPair& chip()
{
    static const ColorPair color = ColorPair::pair(hexColor(0x3A6CB0), hexColor(0x5A8BE0));
    return color;
}

} // namespace GraphStyle
