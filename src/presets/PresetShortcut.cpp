#include "presets/PresetShortcut.h"

namespace PresetShortcut {

std::optional<QString> label(qsizetype index)
{
    if (index < 0 || index >= count)
        return std::nullopt;
    return QStringLiteral("Alt+") + QString::number(index + 1);
}

} // namespace PresetShortcut
