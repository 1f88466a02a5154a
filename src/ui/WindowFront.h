#pragma once

class QWidget;

// Shows a window made earlier in its state (restoring it when minimised), raises and activates it.
void bringToFront(QWidget* window);
