#pragma once

#include <QString>

// The key that starts the preset at a 0-based position of the list: "Alt+1" to "Alt+9" for the
// first nine, nothing for the others.
QString presetShortcutText(qsizetype index);
