/*
 * Drives InfoWatch with sources the tests control and with a shortened second, and checks what it
 * reads, when it reads and what it publishes. makeWatch ties the watch to the fixture's members,
 * so a test sets m_power, m_memory or m_disk and then starts the watch to see the effect. m_reads
 * counts the disk queries and so tells how often the watch has read. Some tests write a sensors
 * file instead, whose usable values come before those sources.
 */
#include "services/InfoWatch.h"

#include "support/FakePowerSource.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A watch over sources the test sets, with a second of 20 ms unless told; each read counts one disk query.
class InfoWatchTest : public TempHomeTest {
protected:
    // The options hold a pointer and lambdas into this fixture, so the watch must not outlive it.
    // The tests keep it in a local unique_ptr, which goes first.
    std::unique_ptr<InfoWatch> makeWatch(int secondMs = 20)
    {
        InfoWatch::Options options;
        options.power = &m_power;
        options.counters = [this]() -> std::optional<ActivitySampler::Counts> {
            // Each reading adds 100 ticks, and a quarter of the total is busy. Any two readings
            // therefore give 25 % CPU, however many lie between them.
            m_ticks += 100;
            m_bytes += 1000;
            return ActivitySampler::Counts{m_ticks / 4, m_ticks, m_bytes};
        };
        options.memory = [this] { return m_memory; };
        options.disk = [this] {
            ++m_reads;
            return m_disk;
        };
        options.secondMs = secondMs;
        return std::make_unique<InfoWatch>(options);
    }
    void useSensors(const QByteArray& lines)
    {
        const QString path = home() + QStringLiteral("/sensors");
        writeFile(path, lines);
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                {QStringLiteral("TAVREL_TEST_SENSORS"), path}});
    }
    // Null when the watch has no timer among its children, so a test asks hasTimer() or checks the
    // pointer before it relies on it.
    QTimer* timer(InfoWatch& watch) { return watch.findChild<QTimer*>(); }

    FakePowerSource m_power;
    quint64 m_ticks = 0;
    quint64 m_bytes = 0;
    // By default the sources work: pressure number 1 reads as normal, and 7 GB are free.
    MemoryPressure::Reading m_memory{MemoryPressure::Reading::Status::ok, 1, 0};
    DiskSpace::Reading m_disk{7'000'000'000, {}};
    int m_reads = 0;
};

// A time of -1 means that the estimate is still being made; no value means that the battery gives
// none. The two lead to different results in the cases below.
PowerSourceInfo battery(qint64 current, qint64 max, bool charging, std::optional<qint64> toEmpty,
                        std::optional<qint64> toFull)
{
    PowerSourceInfo b = FakePowerSource::battery(current, max);
    b.isCharging = charging;
    b.timeToEmpty = toEmpty;
    b.timeToFull = toFull;
    return b;
}

} // namespace

TEST_F(InfoWatchTest, PowerFromTheFirstUsableBattery)
{
    struct Case {
        const char* name;
        PowerSnapshot snapshot;
        PowerInfo info;
    };
    // The expected fields are, in order: on AC, percent, charging, minutes, still estimating. 999
    // of 1000 is 99.9 and gives 100; 5 of 1000 is 0.5 and gives 1. On battery the time to empty
    // counts and the time to full is ignored; on AC it is the other way round. A time of 0 is
    // shown as no time. A battery with a maximum of 0 allows no percentage and is passed over, and
    // after it the 30 % one wins over the 90 % one because it comes first.
    const Case cases[] = {
        {"999 of 1000 on battery with time to empty",
         {QStringLiteral("Battery Power"), {battery(999, 1000, false, 95, 10)}},
         {false, 100, false, 95, false}},
        {"5 of 1000 rounds up; the adapter reads time to full",
         {QStringLiteral("AC Power"), {battery(5, 1000, true, 95, 200)}},
         {true, 1, true, 200, false}},
        {"still estimating",
         {QStringLiteral("Battery Power"), {battery(50, 100, false, -1, std::nullopt)}},
         {false, 50, false, std::nullopt, true}},
        {"zero minutes",
         {QStringLiteral("AC Power"), {battery(100, 100, false, std::nullopt, 0)}},
         {true, 100, false, std::nullopt, false}},
        {"first usable battery wins",
         {QStringLiteral("AC Power"),
          {battery(1, 0, true, 1, 1), battery(30, 100, false, {}, {}), battery(90, 100, true, {}, {})}},
         {true, 30, false, std::nullopt, false}},
        {"no information at all", {}, {}},
    };
    for (const Case& c : cases) {
        m_power.setSnapshot(c.snapshot);
        EXPECT_EQ(InfoWatch::readPower(m_power), c.info) << c.name;
    }
}

TEST_F(InfoWatchTest, FakePowerFromTheSensorsFile)
{
    struct Case {
        const char* lines;
        PowerInfo info;
    };
    // A line that is missing and a line that cannot be read come to the same: "4.5", "yes" and "x"
    // give what an empty PowerInfo has. "+80" is accepted as 80. As with a real battery, -1
    // minutes means still estimating and 0 means no time.
    const Case cases[] = {
        {"POWER=battery\nBATTERY=42\nMINUTES=-1\n", {false, 42, false, std::nullopt, true}},
        {"MINUTES=0\n", {true, std::nullopt, false, std::nullopt, false}},
        {"POWER=ac\nBATTERY=+80\nCHARGING=1\nMINUTES=75\n", {true, 80, true, 75, false}},
        {"BATTERY=4.5\nCHARGING=yes\nMINUTES=x\n", {}},
    };
    for (const Case& c : cases) {
        useSensors(c.lines);
        EXPECT_EQ(InfoWatch::currentPower(m_power), c.info) << c.lines;
    }
}

TEST_F(InfoWatchTest, SensorsFileDrivesMemoryAndDisk)
{
    struct Case {
        const char* lines;
        std::optional<MemoryLevel> memory;
        std::optional<qint64> disk;
    };
    // A number without a meaning is not the same as no number. MEMORY=3 is a number that names no
    // level, so the memory is unknown; MEMORY=x is no number, so the fixture's source is used and
    // gives normal. In the same way "inf" and 1e300 are numbers too large for a byte count and
    // give no value, while "lots" falls back to 7 GB. Gigabytes are decimal: 1.5 gives
    // 1'500'000'000 bytes.
    const Case cases[] = {
        {"MEMORY=4\nDISK_GB=1.5\n", MemoryLevel::critical, 1'500'000'000},
        {"MEMORY=2\nDISK_GB=0\n", MemoryLevel::warning, 0},
        {"MEMORY=3\n", std::nullopt, 7'000'000'000},
        {"MEMORY=x\nDISK_GB=lots\n", MemoryLevel::normal, 7'000'000'000}, // not numbers: the system's values
        {"DISK_GB=inf\n", MemoryLevel::normal, std::nullopt},
        {"DISK_GB=1e300\n", MemoryLevel::normal, std::nullopt},
    };
    for (const Case& c : cases) {
        useSensors(c.lines);
        // A new watch for each row, so no value of the row before can remain.
        auto watch = makeWatch();
        watch->start();
        EXPECT_EQ(watch->memory(), c.memory) << c.lines;
        EXPECT_EQ(watch->diskFree(), c.disk) << c.lines;
    }
}

TEST_F(InfoWatchTest, FailedReadsAreLoggedButMissingPressureInformationIsNot)
{
    m_memory = {MemoryPressure::Reading::Status::absent, 0, 2};
    auto watch = makeWatch();
    watch->start();
    EXPECT_FALSE(watch->memory());
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
    // Without this stop the next start would only add a user and would not read the changed
    // sources.
    watch->stop();

    m_memory = {MemoryPressure::Reading::Status::failed, 0, 5};
    m_disk = {std::nullopt, QStringLiteral("Input/output error")};
    watch->start();
    // Both failures come from one pass, and the log below also fixes their order: memory first,
    // then disk.
    EXPECT_FALSE(watch->diskFree());
    EXPECT_EQ(TestEnv::logLines(),
              (QStringList{QStringLiteral("Tavrel: メモリの余裕を読めませんでした（/proc/pressure/memory）"),
                           QStringLiteral("Tavrel: ディスクの空きを読めませんでした: Input/output error")}));
}

TEST_F(InfoWatchTest, CountedUseAndSuspension)
{
    auto watch = makeWatch();
    watch->setSuspended(true);
    // The user is counted although nothing is read; that is why lifting the suspension below
    // starts the reading by itself.
    watch->start();
    EXPECT_FALSE(watch->hasTimer());
    EXPECT_EQ(m_reads, 0);

    watch->setSuspended(false); // reads at once and schedules
    EXPECT_EQ(m_reads, 1);
    EXPECT_TRUE(watch->hasTimer());

    watch->start();
    EXPECT_EQ(m_reads, 1); // already reading
    // Two starts need two stops: the first one leaves a user, so the timer stays.
    watch->stop();
    EXPECT_TRUE(watch->hasTimer());
    watch->stop();
    EXPECT_FALSE(watch->hasTimer());
    // One stop too many leaves the count at 0. Below 0, the next start would not bring it to one
    // user.
    watch->stop();
    EXPECT_EQ(watch->users(), 0);

    // Suspension with no users only takes the flag.
    watch->setSuspended(true);
    watch->setSuspended(false);
    EXPECT_FALSE(watch->hasTimer());
    EXPECT_EQ(m_reads, 1);
}

TEST_F(InfoWatchTest, LongIntervalReadsAtStartAfterFiveSecondsAndThenByTheTimer)
{
    auto watch = makeWatch(40); // the early read after 200 ms, the timer every 2.4 s
    watch->setInterval(60);
    watch->start();
    EXPECT_EQ(m_reads, 1);
    EXPECT_FALSE(watch->cpu()); // a new sampling window
    ASSERT_NE(timer(*watch), nullptr);
    EXPECT_EQ(timer(*watch)->interval(), 60 * 40);

    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_reads == 2; }, 5000)); // the early read
    // The early read is an extra one. It does not stop the regular timer, which is still on its
    // first 2.4 s.
    EXPECT_GT(timer(*watch)->remainingTime(), 0);
    ASSERT_TRUE(watch->cpu());
    // The second reading of the window: 25 busy of 100 new ticks.
    EXPECT_DOUBLE_EQ(*watch->cpu(), 25.0);
    ASSERT_TRUE(watch->net());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_reads == 3; }, 10000)); // the timer
}

TEST_F(InfoWatchTest, IntervalChangeReschedulesOnlyARunningTimer)
{
    auto watch = makeWatch();
    watch->setInterval(7);
    EXPECT_FALSE(watch->hasTimer());
    watch->start();
    // 7 seconds of 20 ms each.
    EXPECT_EQ(timer(*watch)->interval(), 140);
    watch->setInterval(9);
    EXPECT_EQ(timer(*watch)->interval(), 180);
    EXPECT_EQ(m_reads, 1);  // no immediate read
    watch->setInterval(-1); // never a spinning timer
    // 100 ms are 5 of the shortened seconds, so a negative interval ends up as 5.
    EXPECT_EQ(timer(*watch)->interval(), 100);
}

TEST_F(InfoWatchTest, PowerIsPublishedOnlyWhenItChanges)
{
    m_power.setSnapshot({QStringLiteral("Battery Power"), {battery(40, 100, false, 50, {})}});
    auto watch = makeWatch();
    // The spies are attached before the first start, since that start already publishes.
    QSignalSpy power(watch.get(), &InfoWatch::powerChanged);
    QSignalSpy disk(watch.get(), &InfoWatch::diskFreeChanged);
    watch->start();
    watch->stop();
    // With no user left after the stop, this start reads again. The values are the same, so the
    // counts below stay at 1.
    watch->start();
    EXPECT_EQ(power.count(), 1);
    EXPECT_EQ(disk.count(), 1);
    EXPECT_FALSE(watch->power().onAC);
    EXPECT_EQ(watch->power().percent, 40);
}

TEST(MemoryLevel, LabelsAndTheSystemNumbering)
{
    EXPECT_EQ(MemoryLevels::label(MemoryLevel::normal), QStringLiteral("余裕あり"));
    EXPECT_EQ(MemoryLevels::label(MemoryLevel::warning), QStringLiteral("注意"));
    EXPECT_EQ(MemoryLevels::label(MemoryLevel::critical), QStringLiteral("逼迫"));
    EXPECT_EQ(MemoryLevels::fromNumber(1), MemoryLevel::normal);
    EXPECT_EQ(MemoryLevels::fromNumber(2), MemoryLevel::warning);
    EXPECT_EQ(MemoryLevels::fromNumber(4), MemoryLevel::critical);
    // 3 lies between warning and critical but names no level, so a plain range check would be
    // wrong here.
    for (qint64 other : {0, 3, 5, -1})
        EXPECT_FALSE(MemoryLevels::fromNumber(other)) << other;
}
