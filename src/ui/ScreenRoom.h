#pragma once

#include <QRect>

class QScreen;

// The free room of a screen, without panels and docks: where a window and its title bar may lie.
// A Wayland compositor tells a client nothing of its panels (Qt gives the whole output as the
// available area) and places each window inside its own free room, so there the room keeps the
// height of a usual panel free.
namespace ScreenRoom {

inline constexpr int unseenPanel = 48;

// The room of a screen of `geometry` whose desktop reports `available`.
QRect of(const QRect& geometry, const QRect& available, bool wayland);
QRect of(const QScreen& screen);

} // namespace ScreenRoom
