/*
 * Checks that both idle sources answer in seconds, whatever unit their service uses, and have no
 * answer once it is gone.
 */
#include "fake-desktop/FakeDesktop.h"

#include "platform/MutterIdleSource.h"
#include "platform/ScreenSaverIdleSource.h"

#include <gtest/gtest.h>

using namespace FakeDesktop;

TEST(IdleSources, MutterTellsMillisecondsAndTheScreenSaverSeconds)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    MutterIdleSource mutter(connection(Bus::session));
    ScreenSaverIdleSource screenSaverSource(connection(Bus::session));
    // Mutter counts in milliseconds, so 61500 becomes 61.5, while the screen saver's 42 is already
    // in seconds.
    mockCall(Bus::session, mutterIdle, mutterIdlePath, QStringLiteral("SetIdletime"), {qulonglong(61500)});
    mockCall(Bus::session, screenSaver, screenSaverPath, QStringLiteral("SetSessionIdleTime"), {uint(42)});
    EXPECT_EQ(mutter.seconds(), 61.5);
    EXPECT_EQ(screenSaverSource.seconds(), 42.0);

    ASSERT_TRUE(stopService(Bus::session, mutterIdle));
    ASSERT_TRUE(stopService(Bus::session, screenSaver));
    // An empty answer differs from 0, which would mean that the user was active just now.
    EXPECT_FALSE(mutter.seconds());
    EXPECT_FALSE(screenSaverSource.seconds());
}
