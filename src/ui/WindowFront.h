#pragma once

class QWidget;

// Shows a window made earlier in its state (restoring it when minimised), raises and activates it.
// On Wayland a window already shown and not active is mapped anew, which brings it on top.
void bringToFront(QWidget* window);

// Hides and shows the window's native window alone, which a Wayland compositor puts on top.
void mapAnew(QWidget& window);
