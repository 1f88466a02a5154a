// The free room of a screen: what the desktop reports, except on a Wayland compositor that reports
// the whole output, where room is kept for a panel it does not tell of.
#include "ui/ScreenRoom.h"

#include <gtest/gtest.h>

TEST(ScreenRoomTest, KeepsRoomForAPanelOnlyWhereTheDesktopToldOfNone)
{
    const QRect output(0, 0, 1280, 720);
    const QRect panelled(0, 32, 1280, 688);
    const struct {
        const char* what;
        QRect available;
        bool wayland;
        QRect room;
    } cases[] = {
        {"X11, the window manager's work area", panelled, false, panelled},
        {"X11 without panels", output, false, output},
        {"Wayland, the whole output", output, true, QRect(0, 0, 1280, 720 - ScreenRoom::unseenPanel)},
        {"Wayland, a compositor that tells", panelled, true, panelled},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenRoom::of(output, c.available, c.wayland), c.room) << c.what;
}
