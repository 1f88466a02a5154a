#pragma once

#include <QString>

#include <optional>

// The key that starts a preset from the main menu, as the cards, the more menu and the rows show
// it: Alt with the digit of positions 0 to 8; later presets have none.
namespace PresetShortcut {

inline constexpr int count = 9;

std::optional<QString> label(qsizetype index);

} // namespace PresetShortcut
