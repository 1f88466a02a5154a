#pragma once

#include "platform/UserDefaults.h"

#include <QString>

// The user's choices about updates, kept in the user defaults.
namespace UpdateRecords {

// A Boolean, absent = false: install a found update by itself. The settings write it.
inline constexpr const char* autoInstallKey = UserDefaults::Key::autoInstall;

void skip(const QString& version);
// The version is not newer than the skipped one.
bool isSkipped(const QString& version);
bool autoInstall();
void setAutoInstall(bool on);
// Forgets the skipped version and the automatic installation (not the launched version).
void clearRecords();

} // namespace UpdateRecords
