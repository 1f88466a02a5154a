/*
 * Reads the idle time from the fake desktop's X server, then checks that a failed connection
 * yields no value.
 */
#include "fake-desktop/FakeDesktop.h"

#include "platform/X11IdleSource.h"

#include <gtest/gtest.h>

TEST(X11IdleSource, ReadsTheServersIdleTimeAndNothingWithoutAServer)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY"));
    X11IdleSource x11;
    ASSERT_TRUE(x11.available());
    const std::optional<double> idle = x11.seconds();
    ASSERT_TRUE(idle);
    EXPECT_GE(*idle, 0.0);

    // Nothing is expected to listen on this display number, so connecting fails.
    X11IdleSource none(QByteArrayLiteral(":4095"));
    EXPECT_FALSE(none.available());
    EXPECT_FALSE(none.seconds());
}
