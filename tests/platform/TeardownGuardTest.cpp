#include "platform/TeardownGuard.h"

#include <gtest/gtest.h>

#include <unistd.h>

// A teardown that never ends (as Qt's Wayland display can, waiting for its own event thread) still
// lets the process end, with the result it had.
TEST(TeardownGuardTest, AHangingTeardownEndsWithTheResult)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TeardownGuard guard;
            guard.arm(7, std::chrono::milliseconds(100));
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(7), "did not go in time");
}
