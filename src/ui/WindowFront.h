#pragma once

class QWidget;

// Shows a window made earlier in its state (restoring it when minimised), raises and activates it.
// On Wayland a window already shown and not active is mapped anew, which brings it on top.
void bringToFront(QWidget* window);
