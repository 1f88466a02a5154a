#pragma once

#include <functional>

class QWidget;

// The window that a box or a sheet belongs to. The desktop keeps a window that is transient for
// its owner above that owner; a Wayland compositor learns of the owner only as the window's surface
// is made, which is each time it is shown.
namespace OwnerWindow {

// Remembers the windows the user works in, so that a box belongs to the window whose menu or button
// opened it, also when it comes while another program has the focus (the administrator's prompt).
void watchApplication();

// The window that last had the focus and is still shown and not minimised (a menu or popover
// stands for its window); before the watch, the active window; else, as at launch before the
// desktop gives the window on screen the focus, the window shown last that is still shown. None
// when there is no such window.
QWidget* current();

// Makes `window` transient for the window that `owner` gives as `window` is shown, each time. On
// Wayland a window that blocks the whole application is shown again as the child of each window it
// blocks that the compositor activates, so that it comes above that window.
void keepTransientFor(QWidget& window, std::function<QWidget*()> owner);

} // namespace OwnerWindow
