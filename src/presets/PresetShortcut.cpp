/*
 * Adds one to the 0-based position; outside 0 to 8 the string is empty.
 */
#include "presets/PresetShortcut.h"

QString presetShortcutText(qsizetype index)
{
    if (index < 0 || index > 8)
        return QString();
    return QStringLiteral("Alt+") + QString::number(index + 1);
}
