/*
 * Drives EndActionCountdown by hand, so no real second passes and no command is started. A test
 * begins the countdown, fires the fake timers once for a second and reads what is left. When the
 * count runs out, the countdown looks up the action in the settings and calls the runner, which
 * records path and arguments and answers with the result the test has set.
 */
#include "engine/EndActionCountdown.h"
#include "model/Settings.h"
#include "support/FakeRunServices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class EndActionCountdownTest : public ::testing::Test {
protected:
    // With a real action set from the start, an empty m_runs after a cancel cannot come from there
    // being nothing to run.
    EndActionCountdownTest() { m_settings.thenAction = ThenAction::sleep; }

    // One second later, `count` times.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_timers.fireAll();
    }

    FakeTimerFactory m_timers;
    Settings m_settings;
    QList<QStringList> m_runs;
    CommandResult m_result{0, {}, {}};
    bool m_held = false;
    // Declared last: it is given the timers and the settings, and its callbacks use the other
    // fields, so they have to be built before it and destroyed after it.
    EndActionCountdown m_countdown{{m_timers, m_settings,
                                    [this](const QString& path, const QStringList& args) {
                                        m_runs << (QStringList{path} + args);
                                        return m_result;
                                    },
                                    QStringLiteral("/usr/bin/pmset"), [this] { return m_held; }}};
};

} // namespace

TEST_F(EndActionCountdownTest, CountsDownAndRunsTheActionTheSettingsHoldThen)
{
    QSignalSpy changed(&m_countdown, &EndActionCountdown::countdownChanged);
    m_countdown.begin();
    EXPECT_EQ(m_countdown.countdown(), std::optional(5));
    tick(4);
    EXPECT_EQ(m_countdown.countdown(), std::optional(1));
    EXPECT_TRUE(m_runs.isEmpty());

    m_settings.thenAction = ThenAction::display; // a change during the countdown counts
    tick();
    EXPECT_FALSE(m_countdown.countdown());
    EXPECT_EQ(m_runs, (QList<QStringList>{{QStringLiteral("/usr/bin/pmset"), QStringLiteral("displaysleepnow")}}));
    EXPECT_EQ(m_timers.running(), 0);
    // Six changes: 5 at the beginning, then 4, 3, 2 and 1, then empty at the fifth tick.
    EXPECT_EQ(changed.count(), 6);
    EXPECT_FALSE(m_countdown.cancelled());
}

TEST_F(EndActionCountdownTest, NothingRunsForNoneWhileHeldOrWhenTheCommandFails)
{
    struct Case {
        ThenAction action;
        bool held;
        int runs;
    };
    for (const Case& c :
         {Case{ThenAction::none, false, 0}, Case{ThenAction::sleep, true, 0}, Case{ThenAction::sleep, false, 1}}) {
        m_runs.clear();
        // The refusal is set for all three cases, but just the last one reaches the runner. Its
        // single run shows that a failed command is not tried again.
        m_result = {1, {}, QStringLiteral("refused")}; // a failure is only logged
        m_settings.thenAction = c.action;
        m_held = c.held;
        m_countdown.begin();
        tick(5);
        EXPECT_EQ(m_runs.size(), c.runs);
        EXPECT_FALSE(m_countdown.countdown());
    }
}

TEST_F(EndActionCountdownTest, ACancelStopsItAndOnlyALoudOneIsShown)
{
    m_countdown.begin();
    tick(2);
    m_countdown.cancel(false);
    EXPECT_FALSE(m_countdown.countdown());
    EXPECT_TRUE(m_countdown.cancelled());
    EXPECT_EQ(m_timers.running(), 0);
    // Twice the length of a whole countdown, so a timer that had survived the cancel would show up
    // as a run.
    tick(10);
    EXPECT_TRUE(m_runs.isEmpty());

    // A new countdown clears the cancel; a silent cancel leaves it clear.
    m_countdown.begin();
    EXPECT_FALSE(m_countdown.cancelled());
    m_countdown.cancel(true);
    EXPECT_FALSE(m_countdown.cancelled());

    // Nothing left to cancel: nothing changes.
    QSignalSpy cancelled(&m_countdown, &EndActionCountdown::cancelledChanged);
    m_countdown.cancel(false);
    EXPECT_EQ(cancelled.count(), 0);

    m_countdown.begin();
    m_countdown.cancel(false);
    // Unlike begin, reset clears the mark of the loud cancel without starting a new count.
    m_countdown.reset();
    EXPECT_FALSE(m_countdown.countdown());
    EXPECT_FALSE(m_countdown.cancelled());
    tick(10);
    EXPECT_TRUE(m_runs.isEmpty());
}
