#pragma once

#include <QStringList>

#include <optional>

// The lid (clamshell) state as "ioreg -r -k AppleClamshellState -d 4" reports it.
namespace LidState {

// The one command line the watchdog uses.
bool isClamshellQuery(const QStringList& args);

// From <procRoot>/acpi/button/lid/*/state: true when a lid reads closed, false when open, nullopt
// when the machine shows no lid there.
std::optional<bool> fromProc(const QString& procRoot);

// `"AppleClamshellState" = Yes` or `= No`; nothing without a lid.
QString clamshellText(std::optional<bool> closed);

} // namespace LidState
