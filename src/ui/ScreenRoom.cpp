#include "ui/ScreenRoom.h"

#include "ui/OnWayland.h"

#include <QScreen>

namespace ScreenRoom {

QRect of(const QRect& geometry, const QRect& available, bool wayland)
{
    if (!wayland || available != geometry)
        return available;
    // Only its height counts: the compositor places the window, and Qt places a popup by the
    // window's position as if the window lay at the output's top.
    return available.adjusted(0, 0, 0, -unseenPanel);
}

QRect of(const QScreen& screen)
{
    return of(screen.geometry(), screen.availableGeometry(), onWayland());
}

} // namespace ScreenRoom
