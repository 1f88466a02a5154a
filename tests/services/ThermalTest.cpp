/*
 * Checks the temperature path from raw sensor values to a published reading: grouping into chip,
 * SSD and battery, grading the chip, and a ThermalWatch that reads on a timer while somebody uses
 * it. The watch reads off the main thread and hands results back through the event loop, so tests
 * wait for a condition instead of reading at once. A fixed reading or a sensors file can take the
 * place of the sensors, and the read counter proves that these were not touched.
 */
#include "services/ThermalLevel.h"
#include "services/ThermalSensors.h"
#include "services/ThermalWatch.h"

#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

TemperatureValue sensor(const char* name, double value)
{
    return {QString::fromUtf8(name), value};
}

// A watch over sensors the test sets, with a second of 10 ms.
class ThermalWatchTest : public TempHomeTest {
protected:
    // Each read counts itself and returns one chip sensor at the current m_chip. With a second of
    // 10 ms, the default interval of 5 seconds lasts 50 ms.
    std::unique_ptr<ThermalWatch> makeWatch(std::optional<ThermalReading> fixed = std::nullopt)
    {
        ThermalWatch::Options options;
        options.readAll = [this] {
            ++m_reads;
            return QList<TemperatureValue>{sensor("die tdie", m_chip)};
        };
        options.fixed = fixed;
        options.secondMs = 10;
        return std::make_unique<ThermalWatch>(options);
    }
    // Finds the timer as a child object of the watch; the result is null while the watch has none,
    // so check it before use.
    QTimer* timer(ThermalWatch& watch) { return watch.findChild<QTimer*>(); }

    // Both are atomic because the main thread sets or checks them while readAll uses them on
    // another thread.
    std::atomic<double> m_chip = 50;
    std::atomic<int> m_reads = 0;
};

} // namespace

TEST(ThermalSensors, SummaryGroupsAndLimits)
{
    struct Case {
        const char* name;
        QList<TemperatureValue> values;
        ThermalReading reading;
    };
    // Values count above 0 and up to 150 inclusive; others are dropped before grouping. The chip
    // takes the hottest die, 72 of 60 and 72, while the battery takes the mean, (30 + 32) / 2 =
    // 31. Letter case matters for the die and NAND names but not for battery, and one sensor may
    // feed two groups.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"0 and 151 are no temperature, 150 is",
         {sensor("a tdie", 0), sensor("b tdie", 151), sensor("c NAND", 150), sensor("d battery", -4)},
         {std::nullopt, 150.0, std::nullopt}},
        {"hottest die", {sensor("PMU tdie1", 60), sensor("PMU tdie2", 72)}, {72.0, std::nullopt, std::nullopt}},
        {"battery mean in any letter case",
         {sensor("Battery 1", 30), sensor("gas gauge battery", 32)},
         {std::nullopt, std::nullopt, 31.0}},
        {"die in capitals is no chip", {sensor("PMU TDIE", 70), sensor("nand", 40)}, {}},
        {"one sensor in two groups", {sensor("battery tdie", 40)}, {40.0, std::nullopt, 40.0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThermalSensors::summarize(c.values), c.reading) << c.name;
}

TEST(ThermalSensors, SummaryOfTheLaptopFixture)
{
    const ThermalReading r =
        ThermalSensors::summarize(ThermalSensors::readAll(QStringLiteral(TAVREL_TEST_DATA "/readings/laptop/sys")));
    EXPECT_EQ(r, (ThermalReading{64.0, 44.85, 30.5}));
}

TEST(ThermalLevel, GradesTheChip)
{
    // A limit belongs to the higher grade: 85 is already warm and 95 already hot. A chip without a
    // reading counts as normal.
    EXPECT_EQ(ThermalLevels::forChip(std::nullopt), ThermalLevel::normal);
    EXPECT_EQ(ThermalLevels::forChip(84.9), ThermalLevel::normal);
    EXPECT_EQ(ThermalLevels::forChip(85), ThermalLevel::warm);
    EXPECT_EQ(ThermalLevels::forChip(94.9), ThermalLevel::warm);
    EXPECT_EQ(ThermalLevels::forChip(95), ThermalLevel::hot);
}

TEST(ThermalWatchFixed, SnapshotValueParsesPieceByPiece)
{
    // The pieces are chip, SSD and battery in that order. Spaces and tabs around a piece are
    // allowed, a line break is not. An unusable piece leaves its own place absent without shifting
    // the others, and a fourth piece is ignored.
    EXPECT_EQ(ThermalWatch::parseFixed(QStringLiteral("70.5, 40")), (ThermalReading{70.5, 40.0, std::nullopt}));
    EXPECT_EQ(ThermalWatch::parseFixed(QStringLiteral("\t61 ,x, 33 ,9")), (ThermalReading{61.0, std::nullopt, 33.0}));
    EXPECT_EQ(ThermalWatch::parseFixed(QStringLiteral(",,")), ThermalReading{});
    EXPECT_EQ(ThermalWatch::parseFixed(QStringLiteral("50\n,40")), (ThermalReading{std::nullopt, 40.0, std::nullopt}));
    // These parse as floating-point values in many number readers, but they are no temperatures
    // and must stay absent.
    EXPECT_EQ(ThermalWatch::parseFixed(QStringLiteral("nan, inf,-inf")), ThermalReading{});

    // In every mode, not only with TAVREL_SNAPSHOT.
    EXPECT_EQ(ThermalWatch::fixedFrom({{QStringLiteral("TAVREL_SNAPSHOT_TEMP"), QStringLiteral("70.5, 40")}}),
              (ThermalReading{70.5, 40.0, std::nullopt}));
    EXPECT_EQ(ThermalWatch::fixedFrom({{QStringLiteral("TAVREL_SNAPSHOT_TEMP"), QString()}}), ThermalReading{});
    EXPECT_FALSE(ThermalWatch::fixedFrom({{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/tmp/x.png")}}));
}

TEST_F(ThermalWatchTest, CountedUseKeepsTheTimerUntilTheLastStop)
{
    auto watch = makeWatch();
    watch->start();
    watch->start();
    watch->stop();
    EXPECT_TRUE(watch->hasTimer());
    watch->stop();
    EXPECT_FALSE(watch->hasTimer());
    // One stop too many must leave the count at 0. At -1 the next start would only bring it back
    // to 0, with no timer.
    watch->stop();
    EXPECT_EQ(watch->users(), 0);
    watch->start();
    EXPECT_EQ(watch->users(), 1);
    EXPECT_TRUE(watch->hasTimer());
}

TEST_F(ThermalWatchTest, ReadsOffTheMainThreadAndPublishesOnlyChanges)
{
    auto watch = makeWatch();
    QSignalSpy spy(watch.get(), &ThermalWatch::readingChanged);
    watch->start();
    // The first reading arrives through the event loop some time after start(), so the test has to
    // wait for the signal.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return spy.count() == 1; }, 5000));
    EXPECT_EQ(watch->reading().chip, 50.0);

    // The timer reads every 50 ms; equal readings are not published again.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_reads >= 4; }, 5000));
    EXPECT_EQ(spy.count(), 1);

    m_chip = 71;
    // Waits for the value and not for a number of reads, as a read already under way may still
    // carry the old 50.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return watch->reading().chip == 71.0; }, 5000));
    EXPECT_EQ(spy.count(), 2);

    // Stopped, the reading stays.
    watch->stop();
    EXPECT_EQ(watch->reading().chip, 71.0);
}

TEST_F(ThermalWatchTest, FixedReadingIsPublishedAtTheFirstStartWithoutTimerOrReads)
{
    // A fixed reading is in place as soon as start() returns, so no wait is needed before
    // comparing.
    auto watch = makeWatch(ThermalWatch::parseFixed(QStringLiteral("70.5, 40")));
    watch->start();
    EXPECT_EQ(watch->reading(), (ThermalReading{70.5, 40.0, std::nullopt}));
    EXPECT_FALSE(watch->hasTimer());
    watch->refreshNow();
    watch.reset(); // waits for anything queued
    EXPECT_EQ(m_reads, 0);
}

TEST_F(ThermalWatchTest, SensorsFileReplacesTheSensors)
{
    const QString path = home() + QStringLiteral("/sensors");
    writeFile(path, "SSD=45\n");
    setEnv(
        {{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")}, {QStringLiteral("TAVREL_TEST_SENSORS"), path}});
    EXPECT_EQ(ThermalWatch::testReading(), (ThermalReading{std::nullopt, 45.0, std::nullopt}));

    auto watch = makeWatch();
    watch->start();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return watch->reading().ssd == 45.0; }, 5000));
    EXPECT_FALSE(watch->reading().chip);
    // The chip is absent and the read counter still 0: the file replaces the sensors as a whole
    // instead of filling in one value.
    EXPECT_EQ(m_reads, 0);

    // A file without temperatures leaves the sensors in charge.
    writeFile(path, "POWER=battery\n");
    EXPECT_FALSE(ThermalWatch::testReading());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return watch->reading().chip == 50.0; }, 5000));
}

TEST_F(ThermalWatchTest, IntervalChangeWhileIdleMakesNoTimer)
{
    auto watch = makeWatch();
    // Only remembered for now; the timer made by start() picks it up as 2 × 10 ms = 20 ms. Later
    // changes reach the running timer directly.
    watch->setInterval(2);
    EXPECT_FALSE(watch->hasTimer());
    watch->start();
    ASSERT_NE(timer(*watch), nullptr);
    EXPECT_EQ(timer(*watch)->interval(), 20);
    watch->setInterval(3);
    EXPECT_EQ(timer(*watch)->interval(), 30);
    watch->setInterval(0); // never a spinning timer
    // The 50 ms equal the default of 5 seconds. A timer of 0 ms would fire on each pass of the
    // event loop.
    EXPECT_EQ(timer(*watch)->interval(), 50);
}

TEST_F(ThermalWatchTest, RefreshNowOnlyWhileInUse)
{
    auto watch = makeWatch();
    watch->refreshNow();
    // 1000 seconds of 10 ms make 10 s, longer than the 5 s waits below. The second read can
    // therefore come only from refreshNow().
    watch->setInterval(1000);
    watch->start();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return int(m_reads) == 1; }, 5000));
    watch->refreshNow();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return int(m_reads) == 2; }, 5000));
    watch->stop();
    watch->refreshNow();
    watch.reset(); // waits for anything queued
    // Four calls could have read, two did: the start and the refresh while in use. Those before
    // the start and after the stop are ignored.
    EXPECT_EQ(m_reads, 2);
}

TEST_F(ThermalWatchTest, WatchGoneWhileAReadIsInFlight)
{
    auto watch = makeWatch();
    watch->start();
    watch.reset(); // waits for the read; its result is dropped
    EXPECT_EQ(m_reads, 1);
    // Gives a result that was still queued the chance to be delivered; it must not reach the
    // destroyed watch.
    QCoreApplication::processEvents();
}
