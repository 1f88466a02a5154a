#include "ui/WindowFront.h"

#include "ui/OnWayland.h"

#include <QWidget>
#include <QWindow>

// A Wayland client can neither raise nor activate its own window (weston offers no request for
// it), and a minimised window has no way back there; the compositor puts a window it maps on top.
// The native window alone is made again, so the widget keeps its state and its content, and a
// dialog's exec() goes on.
void mapAnew(QWidget& window)
{
    QWindow* native = window.windowHandle();
    if (!native)
        return;
    native->hide();
    native->show();
}

void bringToFront(QWidget* window)
{
    const bool shown = window->isVisible();
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    if (onWayland() && shown && !window->isActiveWindow())
        mapAnew(*window);
    window->raise();
    window->activateWindow();
}
