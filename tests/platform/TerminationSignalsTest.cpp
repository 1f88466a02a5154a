#include "platform/TerminationSignals.h"

#include "support/TestEnv.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace {

void (*disposition(int signal))(int)
{
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// Each signal arrives as the Qt signal on the event loop, never as the default action; the
// dispositions are handlers, not "ignore", so that programs we start still get their signals.
TEST(TerminationSignalsTest, EachSignalArrivesOnTheEventLoop)
{
    TerminationSignals handler;
    ASSERT_TRUE(handler.isInstalled());
    QSignalSpy received(&handler, &TerminationSignals::received);
    for (const int signal : TerminationSignals::handled) {
        EXPECT_NE(disposition(signal), SIG_IGN);
        EXPECT_NE(disposition(signal), SIG_DFL);
        ASSERT_EQ(::raise(signal), 0);
    }
    ASSERT_TRUE(TestEnv::waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);
    EXPECT_EQ(received.at(1).at(0).toInt(), SIGINT);
    EXPECT_EQ(received.at(2).at(0).toInt(), SIGHUP);
}

TEST(TerminationSignalsTest, TheOldDispositionsComeBackAfterwards)
{
    const auto before = disposition(SIGTERM);
    {
        TerminationSignals handler;
        ASSERT_TRUE(handler.isInstalled());
        EXPECT_NE(disposition(SIGTERM), before);
        // A second instance takes nothing over and leaves the first in charge.
        TerminationSignals second;
        EXPECT_FALSE(second.isInstalled());
    }
    EXPECT_EQ(disposition(SIGTERM), before);
}

} // namespace
