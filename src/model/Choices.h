#pragma once

#include "model/RawValue.h"

#include <QString>

#include <optional>

// The display policy of a run; stored as Booleans, so it has no word of its own.
enum class DisplayChoice { on, off, dim };
inline constexpr std::array<DisplayChoice, 3> allDisplayChoices{DisplayChoice::on, DisplayChoice::off,
                                                                DisplayChoice::dim};
QString label(DisplayChoice choice);
QString chipText(DisplayChoice choice, qint64 minutes);

// What to do when a run ends.
enum class ThenAction { none, display, sleep };
template <> struct RawValues<ThenAction> {
    static constexpr std::array table{std::pair{ThenAction::none, "none"}, std::pair{ThenAction::display, "display"},
                                      std::pair{ThenAction::sleep, "sleep"}};
};
QString label(ThenAction action);
QString shortLabel(ThenAction action);

// What closing the main window does.
enum class CloseAction { quit, menubar };
template <> struct RawValues<CloseAction> {
    static constexpr std::array table{std::pair{CloseAction::quit, "quit"}, std::pair{CloseAction::menubar, "menubar"}};
};
QString label(CloseAction action);

// The application's appearance.
enum class AppAppearance { automatic, light, dark };
template <> struct RawValues<AppAppearance> {
    static constexpr std::array table{std::pair{AppAppearance::automatic, "auto"},
                                      std::pair{AppAppearance::light, "light"}, std::pair{AppAppearance::dark, "dark"}};
};
QString label(AppAppearance appearance);
// The forced look: nullopt follows the desktop, else true for dark.
std::optional<bool> forcedDark(AppAppearance appearance);

// The tab of the settings window.
enum class SettingsTab { general, presets, notify };
template <> struct RawValues<SettingsTab> {
    static constexpr std::array table{std::pair{SettingsTab::general, "general"},
                                      std::pair{SettingsTab::presets, "presets"},
                                      std::pair{SettingsTab::notify, "notify"}};
};
