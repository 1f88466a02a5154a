/*
 * Drives a SampleRecorder by hand: a test calls tick with a time of its choice, the recorder reads
 * the fake sensors on its own queue, and the sample turns up in samples() and in the run's file
 * some time later. Waits on a condition therefore stand between a tick and what is checked after
 * it. The fixture's flags are shared between the test and the reading side, and a semaphore can
 * hold a read open to show what tick, begin and end do meanwhile. The thinning of long series is
 * tested on plain lists without a recorder.
 */
#include "services/SampleRecorder.h"

#include "model/Settings.h"
#include "model/Snapshot.h"
#include "services/InfoWatch.h"
#include "services/SampleStore.h"

#include "support/FakePowerSource.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// An upper bound only: the waits end as soon as their condition holds. It also limits how long a
// read stays at the gate, so a failed test cannot block the queue for good.
constexpr int generousMs = 10000;

// The zero point of the tests' wall clock, fixed so that expected times can be written as offsets.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QDateTime later(int seconds)
{
    return t0.addSecs(seconds);
}

// A reading where the elapsed clock goes with the wall clock.
ClockReading onBoth(const QDateTime& wall)
{
    return {wall, wall.toMSecsSinceEpoch()};
}

// The two intervals are in seconds; tick picks one of them by the lid state it is given.
Settings intervals(int open, int closed)
{
    Settings s;
    s.infoOpenSeconds = open;
    s.infoClosedSeconds = closed;
    return s;
}

// A recorder over sensors, battery, counters and a clock the test sets. The CPU counters move by a
// quarter busy per read, and the clock by a second per look, so every sample after the first
// reading of a window has a CPU of 25 percent. Reads can be held at the sensors.
class SampleRecorderTest : public TempHomeTest {
protected:
    void TearDown() override
    {
        // The order matters. New reads must pass the gate first, then the permits let a held read
        // go, and only then is the recorder destroyed, while the members its callbacks use through
        // this are still alive.
        m_hold = false;
        m_gate.release(100);
        m_recorder.reset();
        Snapshot::setEnvForTesting(std::nullopt);
        TempHomeTest::TearDown();
    }

    // Built on first use, so a test can set the environment or the flags before the recorder
    // exists. Later calls return the same one.
    SampleRecorder& recorder()
    {
        if (m_recorder)
            return *m_recorder;
        SampleRecorder::Options options;
        options.readAll = [this] {
            // Counted before the gate, so m_reads == 1 tells a test that the first read has begun
            // even while it is held.
            ++m_reads;
            if (m_hold)
                m_gate.tryAcquire(1, generousMs);
            // These three names become chip, ssd and bat in the sample. Without the drive only the
            // chip is left, and the power source then has no percent either.
            QList<TemperatureValue> values{{QStringLiteral("die tdie"), m_chip}};
            if (m_withDrive)
                values << TemperatureValue{QStringLiteral("drive NAND"), 41}
                       << TemperatureValue{QStringLiteral("Battery"), 30};
            return values;
        };
        options.power = [this] {
            PowerInfo info;
            if (m_withDrive)
                info.percent = 77;
            return info;
        };
        options.counters = [this]() -> std::optional<ActivitySampler::Counts> {
            // The first call gives 25 busy of 100, the second 50 of 200; the difference is 25 of
            // 100, hence 25 percent.
            m_ticks += 100;
            return ActivitySampler::Counts{m_ticks / 4, m_ticks, 0};
        };
        // Both clocks advance the same counter, so a look at either moves the other on by a second
        // too.
        options.clock = [this] { return t0.addSecs(++m_clockSeconds); };
        options.elapsedClock = [this] { return qint64(++m_clockSeconds) * 1000; };
        m_recorder = std::make_unique<SampleRecorder>(options);
        return *m_recorder;
    }

    // Ticks and waits for the sample it starts.
    void sampleAt(const QDateTime& now, bool closed, const Settings& settings)
    {
        sampleAt(onBoth(now), closed, settings);
    }
    // The tick must be due, since a tick that starts no read fails here. The wait is for exactly
    // one more sample, so this does not suit a list that thins. qWaitFor keeps processing events
    // while it waits.
    void sampleAt(const ClockReading& now, bool closed, const Settings& settings)
    {
        const qsizetype before = recorder().samples().size();
        recorder().tick(now, closed, settings);
        ASSERT_TRUE(recorder().isReading());
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder().samples().size() == before + 1; }, generousMs));
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !recorder().isReading(); }, generousMs);
    }
    // The raw JSON shows which keys were written, which load would hide. A file that is missing or
    // does not parse gives an empty array.
    QJsonArray fileOf(const QUuid& id) const
    {
        return QJsonDocument::fromJson(readFile(SampleStore::file(id))).array();
    }

    std::unique_ptr<SampleRecorder> m_recorder;
    // These are atomic because the test sets or reads them while the recorder's callbacks use them
    // on another thread.
    std::atomic<double> m_chip = 55;
    std::atomic<bool> m_withDrive = true;
    std::atomic<bool> m_hold = false;
    std::atomic<int> m_reads = 0;
    QSemaphore m_gate;
    quint64 m_ticks = 0; // only on the recorder's queue
    std::atomic<int> m_clockSeconds = 0;
    const QUuid m_run = QUuid::createUuid();
};

} // namespace

TEST_F(SampleRecorderTest, SamplesAtTheIntervalOfTheLidState)
{
    const Settings settings = intervals(60, 300);
    recorder().begin(m_run);
    EXPECT_TRUE(recorder().samples().isEmpty());

    sampleAt(later(0), false, settings); // the first tick samples at once
    recorder().tick(onBoth(later(59)), false, settings);
    EXPECT_FALSE(recorder().isReading());
    sampleAt(later(60), false, settings);
    // Only 60 seconds have passed since the last sample. That would do for an open lid, but the
    // closed interval applies as soon as the lid is closed; 60 + 300 makes 360 the next due time.
    recorder().tick(onBoth(later(120)), true, settings); // closed: 300 seconds
    EXPECT_FALSE(recorder().isReading());
    sampleAt(later(360), true, settings);

    const QList<Sample> samples = recorder().samples();
    ASSERT_EQ(samples.size(), 3);
    // The very first sample already has a CPU value, so a first counter reading was taken before
    // it.
    EXPECT_EQ(samples[0], (Sample{later(0), 55.0, 41.0, 30.0, 77, 25.0, false}));
    EXPECT_EQ(samples[1].t, later(60));
    EXPECT_EQ(samples[2].t, later(360));
    EXPECT_TRUE(samples[2].closed);
    // Every sample rewrites the file, off the main thread.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return SampleStore::load(m_run) == samples; }));
}

// The wall clock is set back a day or on two days after the first sample. The interval is the
// time that passed; the times stay the wall clock's where they can, and in order where they cannot.
TEST_F(SampleRecorderTest, ASetWallClockKeepsTheIntervalAndTheOrder)
{
    constexpr qint64 day = 86400;
    const Settings settings = intervals(60, 300);
    for (const qint64 set : {-day, 2 * day}) {
        SCOPED_TRACE(set);
        recorder().begin(QUuid::createUuid());
        // Only the wall clock jumps by set; the elapsed clock goes on as if nothing had happened.
        const auto afterSet = [&](int seconds) {
            return ClockReading{later(seconds).addSecs(set), later(seconds).toMSecsSinceEpoch()};
        };
        sampleAt(later(0), false, settings);
        // On the wall clock this tick is almost a day before the first sample or two days after
        // it. By the elapsed clock it is 59 seconds, one short of the interval.
        recorder().tick(afterSet(59), false, settings);
        EXPECT_FALSE(recorder().isReading());
        sampleAt(afterSet(60), false, settings);
        sampleAt(afterSet(120), false, settings);

        const QList<Sample> samples = recorder().samples();
        ASSERT_EQ(samples.size(), 3);
        // Set back, the wall clock would put the second sample before the first, so the times go
        // on from the first sample by the time that passed: 60 and 120 seconds. Set forward, the
        // order holds and the new wall time is taken as it is.
        const QDateTime shifted = set < 0 ? later(0) : later(0).addSecs(set);
        EXPECT_EQ(samples[1].t, shifted.addSecs(60));
        EXPECT_EQ(samples[2].t, shifted.addSecs(120));
        EXPECT_EQ(samples[2].cpu, std::optional(25.0));
        // The second round starts its elapsed time at zero again, so begin must not measure from
        // the last sample of the run before.
        recorder().end();
    }
}

TEST_F(SampleRecorderTest, AnIntervalBelowOneSecondTakesNoSample)
{
    recorder().begin(m_run);
    // Each of the two ticks has a zero interval for its own lid state and a usable one for the
    // other, which must not stand in for it.
    recorder().tick(onBoth(later(0)), false, intervals(0, 60));
    recorder().tick(onBoth(later(1)), true, intervals(60, 0));
    EXPECT_FALSE(recorder().isReading());
    // The refused ticks left no mark: had one counted as a sample, this tick would come only a
    // second or two into the 60.
    recorder().tick(onBoth(later(2)), true, intervals(0, 60)); // closed still samples
    EXPECT_TRUE(recorder().isReading());
}

TEST_F(SampleRecorderTest, TickDuringAReadNeitherSamplesNorMovesTheClock)
{
    const Settings settings = intervals(60, 60);
    recorder().begin(m_run);
    m_hold = true;
    recorder().tick(onBoth(later(0)), false, settings);
    // The read is now under way and held, so the next tick is due by its time but finds a read
    // still out.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_reads == 1; }, generousMs));
    recorder().tick(onBoth(later(60)), false, settings);
    // One permit for the one held read. m_hold stays set, so a second read would wait at the gate
    // and keep the recorder from going idle.
    m_gate.release();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(m_reads, 1);
    ASSERT_EQ(recorder().samples().size(), 1);

    // Had the skipped tick counted, this one would be a second early.
    m_hold = false;
    sampleAt(later(61), false, settings);
}

TEST_F(SampleRecorderTest, ASampleThatReturnsAfterTheRunIsDropped)
{
    const Settings settings = intervals(60, 60);
    recorder().begin(m_run);
    m_hold = true;
    recorder().tick(onBoth(later(0)), false, settings);
    recorder().end();
    EXPECT_FALSE(recorder().runID());
    // Whether the read has reached the gate by now does not matter: the permit stays in the
    // semaphore until the read takes it.
    m_gate.release();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(recorder().samples().isEmpty());
    EXPECT_FALSE(SampleStore::exists(m_run)); // an empty series writes no file
}

TEST_F(SampleRecorderTest, ANewRunWaitsForTheReadOfTheOldOne)
{
    const Settings settings = intervals(60, 60);
    recorder().begin(m_run);
    m_hold = true;
    recorder().tick(onBoth(later(0)), false, settings);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_reads == 1; }, generousMs));

    const QUuid next = QUuid::createUuid();
    recorder().begin(next);
    recorder().tick(onBoth(later(1)), false, settings); // skipped: the old read is still out
    EXPECT_EQ(m_reads, 1);
    // Cleared before the release, so that the new run's own read below is not held as well.
    m_hold = false;
    m_gate.release();
    ASSERT_TRUE(waitIdle());
    // The old read has come back, but it was started for m_run, so its sample must not open the
    // series of the next run.
    EXPECT_TRUE(recorder().samples().isEmpty());

    // Due at once although the tick at 1 was skipped one second ago: a skipped tick does not use
    // up the run's first sample.
    sampleAt(later(2), false, settings);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return SampleStore::load(next).size() == 1; }));
    EXPECT_FALSE(SampleStore::exists(m_run));
}

TEST_F(SampleRecorderTest, EndKeepsTheSeriesAndSavesIt)
{
    recorder().begin(m_run);
    sampleAt(later(0), false, intervals(60, 60));
    // With the file gone, the load after end relies on end's own save. No wait stands between
    // them, as end returns only when the save is done.
    QFile::remove(SampleStore::file(m_run));
    recorder().end();
    EXPECT_EQ(SampleStore::load(m_run).size(), 1);
    // The samples stay readable after the run, although tick takes no more of them.
    EXPECT_EQ(recorder().samples().size(), 1);
    recorder().tick(onBoth(later(60)), false, intervals(60, 60)); // no run: nothing
    EXPECT_FALSE(recorder().isReading());
}

TEST_F(SampleRecorderTest, AMissingSensorOrBatteryLeavesItsKeyOut)
{
    m_withDrive = false;
    recorder().begin(m_run);
    sampleAt(later(0), false, intervals(60, 60));
    ASSERT_TRUE(TestEnv::waitUntil([this] { return SampleStore::exists(m_run); }));
    const QJsonArray file = fileOf(m_run);
    ASSERT_EQ(file.size(), 1);
    // QJsonObject gives its keys sorted, so the expected list is in alphabetical order. The keys
    // bat, pct and ssd are the ones left out.
    EXPECT_EQ(file.at(0).toObject().keys(), (QStringList{"chip", "closed", "cpu", "t"}));
}

TEST_F(SampleRecorderTest, TheTestSensorsFileStandsInForEveryReading)
{
    const QString sensors = home() + QStringLiteral("/sensors");
    writeFile(sensors, "CHIP=70.5\nBATTERY=33\nCPU=12\n");
    setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
            {QStringLiteral("TAVREL_TEST_SENSORS"), sensors}});
    // A battery at 80 percent and the machine's counters, which the file replaces.
    FakePowerSource power;
    // The power source is declared before the recorder and so destroyed after it, which the
    // reference captured in options.power needs.
    power.setSnapshot({QStringLiteral("Battery Power"), {FakePowerSource::battery(80, 100)}});
    SampleRecorder::Options options;
    options.readAll = [this] {
        ++m_reads;
        return QList<TemperatureValue>{};
    };
    options.power = [&power] { return InfoWatch::currentPower(power); };
    SampleRecorder withFile(options);
    withFile.begin(m_run);
    withFile.tick(onBoth(later(0)), false, intervals(60, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !withFile.samples().isEmpty(); }, generousMs));
    const Sample s = withFile.samples().first();
    EXPECT_EQ(s.chip, 70.5);
    EXPECT_EQ(s.bat, 33.0);
    // The file has no line for the drive, and the gap stays a gap: it is not filled from readAll,
    // which is not called at all.
    EXPECT_EQ(s.ssd, std::nullopt);
    EXPECT_EQ(s.pct, 33); // BATTERY is also the battery percent
    EXPECT_EQ(s.cpu, 12.0);
    EXPECT_EQ(m_reads, 0);
}

// Carries a time and nothing else, so a kept sample can be recognised by its second.
Sample takenAt(int seconds)
{
    Sample s;
    s.t = t0.addSecs(seconds);
    return s;
}

// Lists of bare times show which samples go. Reaching 3000 samples changes nothing; it is the
// append to a list of 3000 that thins it first.
TEST(SampleRecorderThinning, TheOlderHalfLosesEverySecondSampleFromTheCapOn)
{
    auto series = [](int n) {
        QList<Sample> list;
        for (int i = 0; i < n; ++i)
            list.append(takenAt(i));
        return list;
    };
    QList<Sample> list = series(2999);
    SampleRecorder::append(list, takenAt(2999));
    EXPECT_EQ(list, series(3000));

    SampleRecorder::append(list, takenAt(3000));
    // The older 1500 samples shrink to 750, the newer 1500 stay, and the new one is added: 750 +
    // 1500 + 1 = 2251. Seconds 0, 2, 4 up to 1498 remain at the front; from index 750 on the
    // second is the index plus 750, so index 2250 holds second 3000.
    ASSERT_EQ(list.size(), 2251);
    for (int k = 0; k < 750; ++k)
        ASSERT_EQ(list[k].t, t0.addSecs(2 * k)) << k;
    for (int k = 750; k < 2251; ++k)
        ASSERT_EQ(list[k].t, t0.addSecs(k + 750)) << k;

    // However long the run, the series stays bounded and in order.
    for (int i = 3001; i < 20000; ++i) {
        SampleRecorder::append(list, takenAt(i));
        ASSERT_LE(list.size(), SampleRecorder::maxPoints);
    }
    for (qsizetype k = 1; k < list.size(); ++k)
        ASSERT_LT(list[k - 1].t, list[k].t);
    EXPECT_EQ(list.last().t, t0.addSecs(19999));
}

TEST_F(SampleRecorderTest, TheSnapshotGraphBeginsWithTheMadeUpSeries)
{
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT_GRAPH"), QStringLiteral("1")}});
    // The spy must be connected before begin, which publishes the made-up series in one signal
    // rather than one per sample.
    QSignalSpy published(&recorder(), &SampleRecorder::samplesChanged);
    recorder().begin(m_run);
    EXPECT_EQ(published.count(), 1);
    const QList<Sample> samples = recorder().samples();
    // One sample a minute from 70 minutes ago up to now, both ends included, makes 71.
    ASSERT_EQ(samples.size(), 71);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return SampleStore::load(m_run) == samples; })); // saved at once

    // The clock's first look, made by begin, is now.
    const QDateTime now = t0.addSecs(1);
    EXPECT_EQ(samples.first().t, now.addSecs(-4200));
    EXPECT_EQ(samples.last().t, now);
    for (qsizetype i = 1; i < samples.size(); ++i)
        ASSERT_EQ(samples[i - 1].t.secsTo(samples[i].t), 60);

    struct Case {
        int i;
        bool closed;
        double chip, ssd, bat, cpu;
        int pct;
    };
    // Rows on both sides of each change are picked: the lid is closed at 25 and 44 and open again
    // at 45. The readings are compared with a small tolerance as they are computed in floating
    // point; the percent is a whole number and must match exactly.
    const Case cases[] = {
        {0, false, 37.2, 33, 28, 10, 89},
        {4, false, 50.31581370408994, 34.009765181769474, 28.12, 62, 88}, // a spike
        {14, false, 36, 32.579060126772454, 28.42, 14, 87},               // the floor of 36
        {25, true, 40.2, 33, 28, 9, 86},                                  // 85.75 rounds up
        {33, true, 48.2, 36.36, 29.2, 36, 84},
        {44, true, 55.25, 40.98, 30.85, 11, 82},
        {45, false, 57.2, 41, 31, 10, 82},
        {50, false, 53.45, 39.25, 30.5, 20, 82}, // 81.5 rounds away from zero
        {70, false, 38.45, 33, 28.5, 15, 79},
    };
    for (const Case& c : cases) {
        const Sample& s = samples[c.i];
        EXPECT_EQ(s.closed, c.closed) << c.i;
        EXPECT_NEAR(*s.chip, c.chip, 1e-9) << c.i;
        EXPECT_NEAR(*s.ssd, c.ssd, 1e-9) << c.i;
        EXPECT_NEAR(*s.bat, c.bat, 1e-9) << c.i;
        EXPECT_NEAR(*s.cpu, c.cpu, 1e-9) << c.i;
        EXPECT_EQ(s.pct, c.pct) << c.i;
    }
}

TEST_F(SampleRecorderTest, OnlyTheValueOneAsksForTheMadeUpSeries)
{
    // Any value other than 1 leaves the recorder as it is without the variable: the run begins
    // empty and nothing is saved.
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT_GRAPH"), QStringLiteral("true")}});
    recorder().begin(m_run);
    EXPECT_TRUE(recorder().samples().isEmpty());
    EXPECT_FALSE(SampleStore::exists(m_run));
}

TEST_F(SampleRecorderTest, ACrashFreeRunsFileIsTheRecordedList)
{
    recorder().begin(m_run);
    // The ticks are a second apart with an interval of one second, so each is due, whichever way
    // the lid alternates.
    for (int i = 0; i < 25; ++i)
        sampleAt(later(i), i % 2 == 1, intervals(1, 1));
    recorder().end(); // no wait: the end has waited for its save
    EXPECT_EQ(SampleStore::load(m_run), recorder().samples());
    EXPECT_EQ(recorder().samples().size(), 25);
}

TEST_F(SampleRecorderTest, TheEndWaitsForTheWriteInFlightAndThenItsOwn)
{
    QSemaphore held;
    std::atomic<int> writes = 0;
    std::atomic<bool> writing = false;
    SampleRecorder::Options options;
    options.readAll = [] { return QList<TemperatureValue>{}; };
    options.power = [] { return PowerInfo(); };
    options.counters = [] { return std::optional<ActivitySampler::Counts>(); };
    options.write = [&](const QList<Sample>& samples, const QUuid& id) {
        // exchange returns the old value, so only the first write stops here; later ones find true
        // and go straight through.
        if (!writing.exchange(true))
            held.acquire();
        SampleStore::save(samples, id);
        ++writes;
    };
    // Declared after the semaphore and the atomics, so it is destroyed before them; its write
    // callback holds references to all three.
    SampleRecorder slow(options);
    slow.begin(m_run);
    slow.tick(onBoth(later(0)), false, intervals(60, 60));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return writing.load(); })); // the sample's write is held

    std::atomic<bool> ending = false;
    // end blocks this thread until the held write is done, so the permit has to come from another
    // thread. It may arrive just before end is entered, which leaves the count the same.
    std::thread release([&] {
        while (!ending)
            std::this_thread::yield();
        held.release();
    });
    ending = true;
    slow.end();
    // Copied before the join, so it is the count at the moment end returned.
    const int written = writes;
    release.join();
    EXPECT_EQ(written, 2); // the one in flight, then the end's
    EXPECT_EQ(SampleStore::load(m_run), slow.samples());
}
