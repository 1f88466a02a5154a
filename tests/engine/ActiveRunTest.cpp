/*
 * Drives one ActiveRun with hand-made clock readings and a fake timer factory, so that no test
 * waits for real time. Each reading pairs a wall-clock date with a count of the elapsed clock in
 * milliseconds: the end is told as a date, while the time left, the warning and the end of the run
 * are asked by the elapsed count. The tests begin a run, pause, lengthen or shorten it or set the
 * wall clock, and then check that end, total and remaining time still agree.
 */
#include "engine/ActiveRun.h"
#include "support/FakeRunServices.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime t0(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC);

class ActiveRunTest : public ::testing::Test {
protected:
    // A timer run of `seconds` from t0.
    ActiveRun& timed(qint64 seconds)
    {
        m_run.begin(GuardMode::timer, QStringLiteral("label"), std::nullopt, reading(0), seconds, std::nullopt);
        return m_run;
    }
    static QDateTime at(qint64 seconds) { return t0.addSecs(seconds); }
    // Both clocks `seconds` after the start; the elapsed clock began 5000 s before it.
    static ClockReading reading(qint64 seconds) { return {at(seconds), ms(seconds)}; }
    // ms(100) is 5100000. The offset keeps the start away from zero, so a run that took the raw
    // count for its own time would fail the tests.
    static qint64 ms(qint64 seconds) { return (5000 + seconds) * 1000; }

    // Stands before m_run, which takes it when constructed and is destroyed first.
    FakeTimerFactory m_timers;
    ActiveRun m_run{m_timers, t0};
};

} // namespace

TEST_F(ActiveRunTest, BeginTakesALocalEndInUtcAndCountsTheTrueDistance)
{
    // 13:00 UTC, written as 22:00 in Tokyo. The length passed with it is 3599, one second short of
    // the distance to the end, so a total of 3600 shows that the end date decides.
    const QDateTime localEnd = at(3600).toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Tokyo")));
    m_run.begin(GuardMode::timer, QStringLiteral("until"), QStringLiteral("icon"), reading(0), 3599, localEnd);
    EXPECT_EQ(m_run.endDate().timeSpec(), Qt::UTC);
    EXPECT_EQ(m_run.endDate(), at(3600));
    EXPECT_EQ(m_run.total(), 3600);
    EXPECT_EQ(m_run.watchIcon(), std::optional<QString>(QStringLiteral("icon")));

    // An unlimited run keeps its planned length as its total.
    m_run.begin(GuardMode::infinite, QStringLiteral("none"), std::nullopt, reading(0), 0, std::nullopt);
    EXPECT_EQ(m_run.total(), 0);
    EXPECT_FALSE(m_run.isTimed());
}

TEST_F(ActiveRunTest, ValuesAreToldOnlyWhenTheyChange)
{
    timed(600);
    QSignalSpy mode(&m_run, &ActiveRun::modeChanged);
    QSignalSpy end(&m_run, &ActiveRun::endDateChanged);
    QSignalSpy paused(&m_run, &ActiveRun::pausedChanged);
    timed(600);
    EXPECT_EQ(mode.count() + end.count() + paused.count(), 0);
    m_run.lengthen(0);
    EXPECT_EQ(end.count(), 0);
    m_run.lengthen(60);
    EXPECT_EQ(end.count(), 1);
}

TEST_F(ActiveRunTest, PauseThenLengthenMovesTheEndByBoth)
{
    timed(600);
    // 100 s are used and 500 left; 1800 more make 2300. Resuming at 400 adds the 300 s of the
    // pause to the end and the total, 600 + 1800 + 300 = 2700, while 2300 stay left.
    m_run.pause(reading(100));
    EXPECT_EQ(m_run.remaining(ms(300)), 500); // frozen while paused
    m_run.lengthen(1800);
    EXPECT_EQ(m_run.remaining(ms(350)), 2300);
    m_run.resume(reading(400));
    EXPECT_FALSE(m_run.paused());
    EXPECT_EQ(m_run.endDate(), at(600 + 1800 + 300));
    EXPECT_EQ(m_run.total(), 2700);
    EXPECT_EQ(m_run.remaining(ms(400)), 2300);
    EXPECT_EQ(m_run.elapsed(ms(400)), 400); // the pause counts as time of the run
}

TEST_F(ActiveRunTest, ShorteningNeverEndsSoonerThanAMinuteFromNow)
{
    struct Case {
        qint64 length;
        qint64 now;
        qint64 end;
    };
    // 3600 - 1800 leaves 1800. 600 - 1800 lies before the start, so the end becomes 300 + 60. 1860
    // - 1800 lands just on the limit of 60.
    for (const Case& c : {Case{3600, 10, 1800}, Case{600, 300, 360}, Case{1860, 0, 60}}) {
        timed(c.length);
        m_run.shorten(1800, reading(c.now));
        EXPECT_EQ(m_run.endDate(), at(c.end)) << c.length << " at " << c.now;
        EXPECT_EQ(m_run.total(), c.end) << c.length << " at " << c.now;
    }
}

TEST_F(ActiveRunTest, APauseAcrossTheEndNeitherWarnsNorEnds)
{
    timed(400);
    EXPECT_FALSE(m_run.warningDue(ms(50))); // 350 s left: not yet
    m_run.pause(reading(200));
    EXPECT_FALSE(m_run.warningDue(ms(500)));
    EXPECT_FALSE(m_run.timeUp(ms(500)));
    m_run.resume(reading(500));
    EXPECT_EQ(m_run.endDate(), at(700));
    EXPECT_EQ(m_run.warningDue(ms(500)), std::optional<qint64>(200));
    EXPECT_FALSE(m_run.warningDue(ms(501))); // once per end
    EXPECT_FALSE(m_run.timeUp(ms(699)));
    EXPECT_TRUE(m_run.timeUp(ms(700)));
}

TEST_F(ActiveRunTest, LengtheningWarnsAgainBeforeTheNewEndShorteningDoesNot)
{
    timed(200);
    // A warning given is remembered: the end moved to 100 asks for none, the end moved on to 160
    // asks for a new one.
    EXPECT_EQ(m_run.warningDue(ms(0)), std::optional<qint64>(200));
    m_run.shorten(100, reading(0));
    EXPECT_FALSE(m_run.warningDue(ms(0)));
    m_run.lengthen(60);
    EXPECT_EQ(m_run.warningDue(ms(0)), std::optional<qint64>(160));
}

TEST_F(ActiveRunTest, TheTimerRunsFromTheStartToTheEnd)
{
    timed(600);
    int seconds = 0;
    m_run.startTicking([&seconds] { ++seconds; });
    EXPECT_EQ(m_timers.lastInterval(), std::chrono::milliseconds(1000));
    m_timers.fireAll();
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(m_run.countTick(), 1);
    EXPECT_EQ(m_run.countTick(), 2);

    // The 999 ms of a begun second are dropped, and ending also stops the timer.
    m_run.end(ms(90) + 999, FinishReason::timeup);
    EXPECT_EQ(m_timers.running(), 0);
    EXPECT_EQ(m_run.guardedSeconds(), 90);
    EXPECT_EQ(m_run.finishReason(), FinishReason::timeup);

    // A new run counts its ticks from one; an end read before the start guards nothing.
    timed(600);
    EXPECT_EQ(m_run.countTick(), 1);
    m_run.end(ms(-30), FinishReason::user);
    EXPECT_EQ(m_run.guardedSeconds(), 0);
}

TEST(ActiveRunSeconds, AStartedSecondCountsWholeAndNothingIsNegative)
{
    EXPECT_EQ(ActiveRun::secondsUp(t0, t0), 0);
    EXPECT_EQ(ActiveRun::secondsUp(t0, t0.addMSecs(1)), 1);
    EXPECT_EQ(ActiveRun::secondsUp(t0, t0.addMSecs(1001)), 2);
    EXPECT_EQ(ActiveRun::secondsUp(t0, t0.addSecs(-5)), 0);
}

TEST_F(ActiveRunTest, ASetWallClockMovesTheEndShownOrTheLengthByTheEndsClock)
{
    // Read a few milliseconds apart, the two clocks do not count as set.
    timed(600);
    EXPECT_FALSE(m_run.followWallClock({at(100).addMSecs(999), ms(100)}));
    EXPECT_EQ(m_run.endDate(), at(600));

    // A run of a set length keeps its length; the end shown moves with the clock.
    EXPECT_TRUE(m_run.followWallClock({at(100 - 86400), ms(100)}));
    // The wall clock went back one day while the elapsed clock counted 100 s, so the end follows
    // by the same 86400 s and 600 - 100 = 500 s stay left.
    EXPECT_EQ(m_run.endDate(), at(600 - 86400));
    EXPECT_EQ(m_run.remaining(ms(100)), 500);
    EXPECT_EQ(m_run.total(), 600);
    m_run.end(ms(160), FinishReason::user);
    EXPECT_EQ(m_run.guardedSeconds(), 160);

    // An until-time run keeps its end on the wall clock; its length changes instead.
    m_run.begin(GuardMode::timer, QStringLiteral("until"), std::nullopt, reading(0), 600, at(600),
                ActiveRun::EndClock::wall);
    // Two days ahead, the end is already past: nothing is left and the run is over, though only
    // 100 s have elapsed. False is the answer because the end shown did not move.
    EXPECT_FALSE(m_run.followWallClock({at(100 + 2 * 86400), ms(100)}));
    EXPECT_EQ(m_run.endDate(), at(600));
    EXPECT_EQ(m_run.remaining(ms(100)), 0);
    EXPECT_TRUE(m_run.timeUp(ms(100)));
    EXPECT_EQ(m_run.total(), 600 - 2 * 86400);
}
