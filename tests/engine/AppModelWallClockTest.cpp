#include "RunHarness.h"

#include "services/LockFile.h"

namespace {

constexpr qint64 day = 86400;

class AppModelWallClockTest : public RunHarness {
protected:
    qint64 lockEnd() const { return m_lock->read().value_or(LockInfo{}).endEpoch; }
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
