#pragma once

#include <QRect>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The user defaults: small per-user values that are not settings of a run (window positions, the
// last launched version, dismissed offers). One INI file, $XDG_CONFIG_HOME/jp.hedmarsk/tavrel.ini
// (~/.config when XDG_CONFIG_HOME is unset), kept apart from the configuration folder.
namespace UserDefaults {

// Every key in one place.
namespace Key {
// A group: layout key of the screens -> "x,top" of the main window there.
inline constexpr const char* windowPositions = "windowPositions";
inline constexpr const char* lastLaunchedVersion = "updatePrompt.lastLaunchedVersion";
inline constexpr const char* autoInstall = "updatePrompt.autoInstall";
inline constexpr const char* skippedVersion = "updatePrompt.skippedVersion";
// Written by earlier versions; only ever removed.
inline constexpr const char* snoozedVersion = "updatePrompt.snoozedVersion";
inline constexpr const char* snoozedUntil = "updatePrompt.snoozedUntil";
// Seconds since 1970 (a double) of the last renaming of the application folder.
inline constexpr const char* bundleNameLastAttempt = "appBundleName.lastAttempt";
inline constexpr const char* onboardingDismissedFor = "OnboardingDismissedFor";
} // namespace Key

// Frame autosave names: the main window's frame as earlier versions kept it, and the settings window's.
namespace Frame {
inline constexpr const char* legacyMain = "TavrelMain";
inline constexpr const char* settings = "TavrelSettings";
} // namespace Frame

// Far beyond what the few values need; a larger file is damage and is never read.
inline constexpr qint64 sizeLimit = 1024 * 1024;

// Found afresh on every call, so a changed XDG_CONFIG_HOME is followed.
QString filePath();
// The defaults. A file in their place that is no regular file or is over the limit is first moved
// to "<name>.unreadable" (logged); when it cannot be moved, the defaults read as empty and keep nothing.
std::unique_ptr<QSettings> open();

// A window's frame saved under its autosave name: "x y width height", the frame's top-left corner
// in screen coordinates and its size. Absent, malformed or empty: none.
std::optional<QRect> frame(const QString& autosaveName);
void setFrame(const QString& autosaveName, const QRect& frame);

} // namespace UserDefaults
