#pragma once

#include <QString>

// The texts of the lid-closed switch, shared by the setup screen, the status menu and the preset
// editor.
namespace LidText {

// clamshell: the computer runs closed on an external display.
QString switchLabel(bool clamshell);
// The note under a switched-off lid switch.
QString offNote(bool clamshell, bool external, bool onAC);

} // namespace LidText
