#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The XDG autostart entry that opens the application at login:
// $XDG_CONFIG_HOME/autostart/<id>.desktop (~/.config when XDG_CONFIG_HOME is unset).
namespace Autostart {

inline constexpr const char* entryId = "jp.hedmarsk.tavrel";

QString folder();
QString entryPath();

// The entry is there and neither hidden nor switched off by the desktop.
bool isEnabled();
// Writes the entry whole; the failure text, or nothing on success.
std::optional<QString> install(const QString& name, const QStringList& command);
// Removes the entry; a missing entry is no failure.
std::optional<QString> remove();
// Shows the autostart folder in the file manager; false when no program showed it.
bool openFolder();

// The Exec value of `command` by the Desktop Entry rules: the program always quoted, an argument
// quoted when it holds a reserved character, "%" doubled, then the string escapes.
QString execLine(const QStringList& command);
// A string value with the Desktop Entry string escapes (\\, \n, \t, \r).
QString escapeValue(const QString& value);

} // namespace Autostart
