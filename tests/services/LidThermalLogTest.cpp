/*
 * Checks how the temperatures reached while the lid is closed are collected and summed up. The
 * tracker is tested alone, with times and readings passed in; the log is tested over real watch
 * objects fed by fake sources. There a tick sets the test's clock and then updates the log, while
 * sensor values reach it through a reading the thermal watch publishes, which has to be waited
 * for. A tick that closes the lid puts the thermal watch on the closed interval and suspends the
 * information watch; the tick that ends the stretch undoes both and returns the summary.
 */
#include "services/LidThermalLog.h"
#include "services/ClosedTracker.h"
#include "services/InfoWatch.h"
#include "services/ThermalWatch.h"

#include "model/Settings.h"
#include "model/Snapshot.h"

#include "support/FakePowerSource.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// An upper limit, not a delay: a wait ends as soon as its condition holds.
constexpr int generousMs = 10000;

// On the elapsed clock.
constexpr qint64 t0 = 1'700'000'000'000;

qint64 afterMs(qint64 ms)
{
    return t0 + ms;
}

// A 0 is a case of its own: without a closed interval a shut lid counts as open, and without an
// open one the watches fall back to 5 seconds.
Settings intervals(int open, int closed)
{
    Settings s;
    s.infoOpenSeconds = open;
    s.infoClosedSeconds = closed;
    return s;
}

ThermalReading chipAndDrive(std::optional<double> chip, std::optional<double> ssd)
{
    return {chip, ssd, std::nullopt};
}

// The log over its own thermal and information watches (a second of 10 ms) and a clock the test
// moves; the sensors give the chip and drive values the test sets.
class LidThermalLogTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ThermalWatch::Options thermal;
        // Touches only atomic members, so it may run on another thread while a test changes the
        // values.
        thermal.readAll = [this] {
            ++m_thermalReads;
            // The chip entry is always there. A drive value of 0 leaves its entry out, so the
            // reading has no drive value instead of a drive at 0 degrees.
            QList<TemperatureValue> values{{QStringLiteral("die tdie"), m_chip}};
            if (const double ssd = m_ssd; ssd > 0)
                values << TemperatureValue{QStringLiteral("drive NAND"), ssd};
            return values;
        };
        thermal.secondMs = 10;
        m_thermal = std::make_unique<ThermalWatch>(thermal);

        InfoWatch::Options info;
        info.power = &m_power;
        info.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        // Counts the information reads. Tests compare this plain int right after start() or a
        // tick, so they rely on the read being done within that call.
        info.memory = [this] {
            ++m_infoReads;
            return MemoryPressure::Reading{MemoryPressure::Reading::Status::ok, 1, 0};
        };
        info.disk = [] { return DiskSpace::Reading{1'000'000'000, {}}; };
        info.secondMs = 10;
        m_info = std::make_unique<InfoWatch>(info);
    }
    void TearDown() override
    {
        // The log holds plain pointers to both watches, so it goes while they still exist.
        m_log.reset();
        Snapshot::setEnvForTesting(std::nullopt);
        TempHomeTest::TearDown();
    }

    // Built on first use, so a test can set the snapshot environment beforehand. The clock
    // callback reads m_now at each call, so moving that member is enough to move the log's time.
    LidThermalLog& log()
    {
        if (!m_log)
            m_log = std::make_unique<LidThermalLog>(
                LidThermalLog::Options{m_thermal.get(), m_info.get(), [this] { return m_now; }});
        return *m_log;
    }
    // The time counts from t0, not from the previous tick. The first argument of update() is true
    // for a tick within a run; a test that needs one outside a run calls update() itself.
    std::optional<ClosedSummary> tickAt(qint64 ms, bool closed, const Settings& settings)
    {
        m_now = afterMs(ms);
        return log().update(true, closed, settings);
    }
    // The sensors change, and the watch publishes the new reading.
    bool sensorsRead(double chip, double ssd = 0)
    {
        m_chip = chip;
        m_ssd = ssd;
        m_thermal->refreshNow();
        // Only the chip value is waited for, so pass one that differs from the last published.
        // With the same chip value the wait could end on the old reading, before a new drive value
        // has arrived.
        return QTest::qWaitFor([&] { return m_thermal->reading().chip == chip; }, generousMs);
    }

    FakePowerSource m_power;
    std::unique_ptr<ThermalWatch> m_thermal;
    std::unique_ptr<InfoWatch> m_info;
    std::unique_ptr<LidThermalLog> m_log;
    qint64 m_now = t0;
    std::atomic<double> m_chip = 50;
    std::atomic<double> m_ssd = 0; // 0: no drive sensor
    std::atomic<int> m_thermalReads = 0;
    int m_infoReads = 0;
};

} // namespace

TEST(ClosedTracker, StretchesAreRoundedWholeSeconds)
{
    struct Case {
        const char* name;
        qint64 ms;
        qint64 seconds;
    };
    // Times go to the nearest second, halves upwards: 2,500 ms gives 3. A stretch of 400 ms gives
    // 0 seconds but still a summary, and a negative time is held at 0.
    const Case cases[] = {
        {"299.6 s", 299'600, 300},
        {"0.4 s is still a stretch", 400, 0},
        {"half a second rounds up", 2'500, 3},
        {"a clock set back", -5'000, 0},
    };
    for (const Case& c : cases) {
        ClosedTracker tracker;
        EXPECT_FALSE(tracker.lid(true, t0)) << c.name;
        EXPECT_TRUE(tracker.isClosed()) << c.name;
        const auto summary = tracker.lid(false, afterMs(c.ms));
        ASSERT_TRUE(summary) << c.name;
        EXPECT_EQ(summary->seconds, c.seconds) << c.name;
        EXPECT_EQ(tracker.last, summary) << c.name;
        EXPECT_FALSE(tracker.isClosed()) << c.name;
    }
}

TEST(ClosedTracker, PeaksAreKeptPerFieldDuringAStretchOnly)
{
    ClosedTracker tracker;
    tracker.sample(chipAndDrive(99, 99)); // open: ignored
    EXPECT_FALSE(tracker.lid(false, t0));
    tracker.lid(true, t0);
    tracker.lid(true, afterMs(10'000)); // still the same stretch
    tracker.sample(chipAndDrive(60, std::nullopt));
    tracker.sample(chipAndDrive(std::nullopt, 40)); // the drive shows up late
    tracker.sample(chipAndDrive(72, 44));
    tracker.sample(chipAndDrive(65, 42));
    const auto first = tracker.lid(false, afterMs(20'000));
    // The 20 seconds run from the first closed call at t0, not from the repeat at 10 s. Each field
    // keeps its own highest value: 72 out of 60, 72 and 65, and 44 out of 40, 44 and 42. The 99
    // from before the stretch is left out.
    EXPECT_EQ(first, (ClosedSummary{20, chipAndDrive(72, 44)}));

    // The next stretch starts from nothing and forgets the last one; finishing ends it.
    tracker.lid(true, afterMs(30'000));
    EXPECT_FALSE(tracker.last);
    tracker.sample(chipAndDrive(50, std::nullopt));
    // No drive value came in this stretch, so the field is empty; the earlier 44 must not carry
    // over.
    EXPECT_EQ(tracker.finish(afterMs(40'000)), (ClosedSummary{10, chipAndDrive(50, std::nullopt)}));
    EXPECT_FALSE(tracker.isClosed());

    // Finishing while open gives nothing but still forgets the last stretch.
    tracker.lid(true, afterMs(50'000));
    tracker.lid(false, afterMs(51'000));
    ASSERT_TRUE(tracker.last);
    EXPECT_FALSE(tracker.finish(afterMs(52'000)));
    EXPECT_FALSE(tracker.last);
}

TEST_F(LidThermalLogTest, AStretchReadsAtTheClosedIntervalAndEndsWithItsPeak)
{
    const Settings settings = intervals(30, 300);
    log().apply(settings);
    EXPECT_EQ(m_thermal->interval(), 30);
    EXPECT_EQ(m_info->interval(), 30);
    m_thermal->start(); // a view shows the temperatures
    m_info->start();    // and the information rows
    // Set up before the first tick, so that the single signal expected below covers the whole
    // stretch.
    QSignalSpy published(&log(), &LidThermalLog::lastChanged);

    EXPECT_FALSE(tickAt(0, false, settings));
    EXPECT_FALSE(log().watching());
    ASSERT_TRUE(sensorsRead(60));

    EXPECT_FALSE(tickAt(1'000, true, settings));
    EXPECT_TRUE(log().watching());
    EXPECT_EQ(m_thermal->interval(), 300);
    // One user is the view that called start(), the other is the log.
    EXPECT_EQ(m_thermal->users(), 2);
    EXPECT_TRUE(m_info->suspended());
    EXPECT_FALSE(m_info->hasTimer());
    EXPECT_EQ(log().activity(), QString::fromUtf8(LidThermalLog::activityReason));

    // The information watch stays quiet while watching, even for a new view.
    const int infoReads = m_infoReads;
    m_info->start();
    EXPECT_EQ(m_infoReads, infoReads);
    ASSERT_TRUE(sensorsRead(70, 41));
    ASSERT_TRUE(sensorsRead(65));
    EXPECT_FALSE(tickAt(2'000, true, settings));

    // Taken before the lid opens, so that the extra read for the view shows up as a higher count.
    const int thermalReads = m_thermalReads;
    const auto summary = tickAt(300'600, false, settings);
    // Closed at 1,000 ms and opened at 300,600 ms: 299.6 seconds, rounded to 300. The drive's 41
    // stays although the later reading of 65 came without a drive value.
    EXPECT_EQ(summary, (ClosedSummary{300, chipAndDrive(70, 41)}));
    EXPECT_EQ(log().last(), summary);
    EXPECT_EQ(published.count(), 1);
    EXPECT_FALSE(log().watching());
    EXPECT_FALSE(log().activity());
    EXPECT_EQ(m_thermal->users(), 1);
    EXPECT_EQ(m_thermal->interval(), 30);
    EXPECT_FALSE(m_info->suspended());
    EXPECT_TRUE(m_info->hasTimer());
    EXPECT_EQ(m_infoReads, infoReads + 1); // a fresh read as the rows resume
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_thermalReads > thermalReads; }, generousMs)); // and for the view

    // Readings after the stretch no longer count.
    ASSERT_TRUE(sensorsRead(90));
    EXPECT_EQ(log().last(), summary);
    EXPECT_EQ(log().tracker().peak.chip, 70);
}

TEST_F(LidThermalLogTest, WithNoClosedIntervalTheLidCountsAsOpen)
{
    EXPECT_FALSE(tickAt(0, true, intervals(60, 0)));
    EXPECT_FALSE(log().watching());
    EXPECT_FALSE(log().tracker().isClosed());
    EXPECT_EQ(m_thermal->users(), 0);

    // Switched off while closed: the next tick ends the stretch, and the watch keeps a usable interval.
    EXPECT_FALSE(tickAt(1'000, true, intervals(60, 300)));
    ASSERT_TRUE(log().watching());
    // A closed interval of 0 does not reach the thermal watch while the stretch is still on; it
    // stays at 300 until the next tick.
    log().apply(intervals(60, 0));
    EXPECT_EQ(m_thermal->interval(), 300);
    // The lid is still reported closed, yet the stretch ends here because the interval is 0: from
    // 1 s to 11 s makes 10 seconds.
    const auto summary = tickAt(11'000, true, intervals(60, 0));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->seconds, 10);
    EXPECT_FALSE(log().watching());
    EXPECT_EQ(m_thermal->interval(), 60);
    EXPECT_EQ(m_thermal->users(), 0);
}

TEST_F(LidThermalLogTest, FinishingWithTheLidClosedGivesTheStretchAndClearsTheRow)
{
    const Settings settings = intervals(0, 60);
    tickAt(0, true, settings);
    // The test never starts the thermal watch itself; the tick that closed the lid does, through
    // the log.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_thermal->reading().chip.has_value(); }, generousMs));
    const auto first = tickAt(5'000, false, settings);
    ASSERT_TRUE(first);
    EXPECT_EQ(log().last(), first);
    tickAt(6'000, true, settings);
    EXPECT_FALSE(log().last()); // nothing to show during a stretch

    const auto summary = [&] {
        // finish() takes no time, so the clock has to move first. The stretch then runs from 6 s
        // to 9 s.
        m_now = afterMs(9'000);
        return log().finish(settings);
    }();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->seconds, 3);
    EXPECT_EQ(summary->max.chip, 50); // the reading the watch already had when the stretch began
    EXPECT_FALSE(log().watching());
    EXPECT_FALSE(log().last());
    EXPECT_FALSE(m_info->suspended());
    EXPECT_EQ(m_thermal->users(), 0);
    EXPECT_EQ(m_thermal->interval(), 5); // no open interval: 5 seconds
}

TEST_F(LidThermalLogTest, AnUpdateOutsideARunChangesNothing)
{
    const Settings settings = intervals(60, 60);
    tickAt(0, true, settings);
    ASSERT_TRUE(log().watching());
    m_now = afterMs(60'000);
    // The lid is passed as open, which within a run would end the stretch. Outside one it is
    // ignored: the stretch, the log's use of the thermal watch and the suspension all stay.
    EXPECT_FALSE(log().update(false, false, settings));
    EXPECT_TRUE(log().watching());
    EXPECT_TRUE(log().tracker().isClosed());
    EXPECT_EQ(m_thermal->users(), 1);
    EXPECT_TRUE(m_info->suspended());
}

TEST_F(LidThermalLogTest, ApplyGivesBothWatchesTheOpenIntervalOrFive)
{
    log().apply(intervals(0, 300));
    EXPECT_EQ(m_thermal->interval(), 5);
    EXPECT_EQ(m_info->interval(), 5);
    tickAt(0, true, intervals(0, 300));
    log().apply(intervals(30, 60));
    EXPECT_EQ(m_thermal->interval(), 60); // while watching: the closed interval
    // The suspended information watch still takes the new open interval.
    EXPECT_EQ(m_info->interval(), 30);
}

TEST(LidThermalLogSnapshot, ParsesSecondsAndMaxima)
{
    struct Case {
        const char* value;
        ClosedSummary summary;
    };
    // Parts are seconds, then maxima by position, with spaces trimmed. An empty part keeps its
    // place, so "60,,40" gives a drive value of 40 and no chip value. Seconds that are fractional,
    // negative or not a number become 0, while the maxima after them still count.
    const Case cases[] = {
        {"5400, 71.5, 45, 33", {5400, {71.5, 45.0, 33.0}}},
        {" 90 , x ,, ", {90, {}}},
        {"60,,40", {60, {std::nullopt, 40.0, std::nullopt}}},
        {"1.5, 50", {0, {50.0, std::nullopt, std::nullopt}}},
        {"-60, 50", {0, {50.0, std::nullopt, std::nullopt}}},
        {"", {0, {}}},
        {"minutes", {0, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LidThermalLog::parseSnapshot(QString::fromUtf8(c.value)), c.summary) << c.value;
}

TEST_F(LidThermalLogTest, TheSnapshotSummaryShowsUntilTheFirstPublish)
{
    // Has to come before the first log() call, which builds the log.
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT_CLOSED"), QStringLiteral("5400,71.5")}});
    EXPECT_EQ(log().last(), (ClosedSummary{5400, {71.5, std::nullopt, std::nullopt}}));
    // An open lid with no stretch before it is enough to clear the snapshot's summary.
    tickAt(0, false, intervals(60, 60));
    EXPECT_FALSE(log().last());
}
