#include "RunHarness.h"

#include "services/LockFile.h"

namespace {

constexpr qint64 day = 86400;

class AppModelWallClockTest : public RunHarness {
protected:
    qint64 lockEnd() const { return m_lock->read().value_or(LockInfo{}).endEpoch; }
    // Counters of a machine at 10 % CPU that sends `bytes` between two readings.
    void machineSending(quint64 bytes)
    {
        m_counters = [counts = std::make_shared<ActivitySampler::Counts>(), bytes] {
            counts->total += 1000;
            counts->busy += 100;
            counts->bytes += bytes;
            return std::optional(*counts);
        };
    }
    AppModel& startUntilIdle()
    {
        Settings s;
        s.conditions.untilIdle = true;
        return startRun(QStringLiteral("n"), s);
    }
    QStringList warnings() const { return macTexts().filter(QStringLiteral("で終わります。")); }
};

} // namespace

// 4 s into a run the wall clock is set back a day or on two days. A run of a set length keeps its
// length and shows its end from the new clock; a run until a time of day ends when the clock shows
// that time; the history records the seconds that really passed.
TEST_F(AppModelWallClockTest, RunsKeepTheirLengthWhenTheWallClockIsSet)
{
    struct Case {
        const char* name;
        const char* choice;
        bool extended = false; // 30 minutes on at the start
        bool paused = false;   // paused from 4 s to 14 s
        qint64 left = 0;       // seconds left right after the clock was set
        qint64 guarded = 0;    // recorded once the run is over
    };
    const QList<Case> cases = {
        {"fixed duration", "2", false, false, 3595, 3600},
        {"typed length", "i", false, false, 3595, 3600},
        {"extension", "1", true, false, 3595, 3600},
        {"paused", "1", false, true, 1796, 1810},
    };
    for (const qint64 set : {-day, 2 * day}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " set by " + std::to_string(set));
            m_time = at(12, 0);
            m_notices.mac.clear();
            AppModel& m = makeModel();
            m.setChoice(QString::fromLatin1(c.choice));
            m.setCustomText(QStringLiteral("60"));
            m.start();
            if (c.extended)
                m.extend(1800);
            tick(4);
            if (c.paused)
                m.togglePause();
            setWallClock(set);
            tick(c.paused ? 10 : 1);
            if (c.paused)
                m.togglePause();

            ASSERT_EQ(m.phase(), Phase::running);
            EXPECT_EQ(m.remaining(), c.left);
            EXPECT_EQ(m.endDate(), m.now().addSecs(c.left));
            EXPECT_EQ(lockEnd(), m.endDate().toSecsSinceEpoch());
            EXPECT_TRUE(warnings().isEmpty());

            tick(static_cast<int>(c.left) - 1);
            ASSERT_EQ(m.phase(), Phase::running);
            EXPECT_EQ(warnings(), QStringList{QStringLiteral("あと 5分 で終わります。")});
            tick();
            EXPECT_EQ(m.phase(), Phase::finished);
            EXPECT_EQ(m.finishReason(), FinishReason::timeup);
            EXPECT_EQ(m.guardedSeconds(), c.guarded);
            EXPECT_EQ(m.history().first().guardedSeconds, std::optional<qint64>(c.guarded));
            destroyModel();
        }
    }
}

TEST_F(AppModelWallClockTest, AnUntilTimeRunEndsWhenTheWallClockShowsItsEnd)
{
    for (const qint64 set : {-day, 2 * day}) {
        SCOPED_TRACE(set);
        m_time = at(12, 0);
        AppModel& m = makeModel();
        m.setChoice(QStringLiteral("t"));
        m.setUntilTime(at(13, 0));
        m.start();
        tick(4);
        setWallClock(set);
        tick();

        if (set < 0) {
            // The clock shows 13:00 again only after the day it went back.
            ASSERT_EQ(m.phase(), Phase::running);
            EXPECT_EQ(m.remaining(), 3595 + day);
            EXPECT_EQ(m.endDate(), at(13, 0));
            EXPECT_EQ(lockEnd(), at(13, 0).toSecsSinceEpoch());
            m.finish(FinishReason::user);
        }
        EXPECT_EQ(m.phase(), Phase::finished);
        EXPECT_EQ(m.finishReason(), set < 0 ? FinishReason::user : FinishReason::timeup);
        EXPECT_EQ(m.guardedSeconds(), 5);
        EXPECT_EQ(m.history().first().guardedSeconds, std::optional<qint64>(5));
        destroyModel();
    }
}

// The snapshot mode's made-up dates stand for both clocks: the screens show the times they give.
TEST_F(AppModelWallClockTest, SnapshotDatesGiveTheTimesShown)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        AppModel& m = makeModel();
        AppModel::SnapshotRun run;
        run.startDate = at(9, 0);
        run.endDate = at(10, 0);
        run.total = 3600;
        run.now = at(9, 20);
        run.paused = paused;
        run.pauseStarted = at(9, 10);
        m.snapshotSetRunning(run);
        EXPECT_EQ(m.remaining(), paused ? 3000 : 2400);
        EXPECT_EQ(m.elapsed(), 1200);
        destroyModel();
    }
}

// The conditions are checked every fifth second from 4 s on; the machine is idle from the check at
// 9 s and the clock is set at 60 s. The idle end still comes 180 s after, at 189 s, and the idle
// start shown moves with the clock at the next second.
TEST_F(AppModelWallClockTest, TheIdleEndComesAfterTheIdleHoldInElapsedTime)
{
    for (const qint64 set : {-day, 2 * day}) {
        SCOPED_TRACE(set);
        m_time = at(12, 0);
        machineSending(0);
        AppModel& m = startUntilIdle();
        tick(60);
        ASSERT_EQ(m.idleSince(), at(12, 0, 9));
        setWallClock(set);
        tick();
        EXPECT_EQ(m.idleSince(), m.now().addSecs(-52));
        tick(3);
        ASSERT_EQ(m.phase(), Phase::running);
        EXPECT_EQ(m.idleSince(), m.now().addSecs(-55));

        tick(120);
        EXPECT_EQ(m.phase(), Phase::running);
        tick(5);
        EXPECT_EQ(m.phase(), Phase::finished);
        EXPECT_EQ(m.finishReason(), FinishReason::idle);
        EXPECT_EQ(m.guardedSeconds(), 189);
        destroyModel();
    }
}

// Traffic over the seconds that passed, not over the distance the clock jumped: a busy machine is
// never taken as idle for a moment.
TEST_F(AppModelWallClockTest, ABusyMachineStaysBusyWhenTheClockIsSet)
{
    for (const qint64 set : {-day, 2 * day}) {
        SCOPED_TRACE(set);
        m_time = at(12, 0);
        machineSending(5'000'000); // a megabyte a second at one reading a check
        AppModel& m = startUntilIdle();
        tick(60);
        setWallClock(set);
        for (int check = 0; check < 10; ++check) {
            tick(5);
            ASSERT_FALSE(m.idleSince()) << check;
        }
        EXPECT_EQ(m.phase(), Phase::running);
        destroyModel();
    }
}

// A lid-closed stretch across a set clock counts the seconds that passed, also the one still open
// when the run ends.
TEST_F(AppModelWallClockTest, ClosedSecondsAreTheTimeThatPassed)
{
    for (const qint64 set : {-day, 2 * day}) {
        SCOPED_TRACE(set);
        m_time = at(12, 0);
        AppModel& m = startRun(QStringLiteral("n"));
        m_lidClosed = true;
        m_screens.setNames({});
        tick(20);
        setWallClock(set);
        tick(40);
        m_lidClosed = false;
        m_screens.setNames({});
        tick();
        EXPECT_EQ(m.history().first().closedSeconds, 60);

        m_lidClosed = true;
        m_screens.setNames({});
        tick(10);
        setWallClock(set);
        tick(21);
        m.finish(FinishReason::user);
        EXPECT_EQ(m.history().first().closedSeconds, 90);
        m_lidClosed = false;
        m_screens.setNames({});
        destroyModel();
    }
}
