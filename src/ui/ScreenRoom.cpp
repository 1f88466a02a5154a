#include "ui/ScreenRoom.h"

#include "ui/OnWayland.h"

#include <QScreen>

namespace ScreenRoom {

QRect of(const QRect& geometry, const QRect& available, bool wayland)
{
    if (!wayland || available != geometry)
        return available;
    return available.adjusted(0, unseenPanel, 0, 0);
}

QRect of(const QScreen& screen)
{
    return of(screen.geometry(), screen.availableGeometry(), onWayland());
}

} // namespace ScreenRoom
