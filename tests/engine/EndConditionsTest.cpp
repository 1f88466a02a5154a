/*
 * Runs EndConditions on fakes, with a test in the place of the run that asks it. begin takes the
 * conditions and the watched application; the test then changes a fake and calls evaluate,
 * idleHeld, updateDimming or watchedAppEnded to see the effect. While a required adapter or
 * display is missing, the part waits: it gives back the assertions and holds off the dimming, and
 * takes both up again when nothing is missing.
 */
#include "engine/EndConditions.h"
#include "engine/PowerAssertions.h"
#include "model/Settings.h"
#include "services/SystemWatch.h"
#include "services/ThermalWatch.h"
#include "support/FakePowerAssertionService.h"
#include "support/FakePowerSource.h"
#include "support/FakeRunServices.h"
#include "support/FakeScreenSource.h"
#include "support/TestEnv.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A fixed moment in UTC keeps the results independent of the machine's clock and time zone.
const QDateTime t0(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC);

// A reading where the elapsed clock goes with the wall clock.
ClockReading onBoth(const QDateTime& wall)
{
    // Both values come from one moment, so five seconds more on the wall clock are 5000 ms more on
    // the elapsed one, and the two do not drift apart.
    return {wall, wall.toMSecsSinceEpoch()};
}

PowerSnapshot onAdapter(qint64 percent)
{
    // A capacity of 100 makes the charge equal to the percentage.
    return {QStringLiteral("AC Power"), {FakePowerSource::battery(percent, 100)}};
}
PowerSnapshot onBattery(qint64 percent)
{
    return {QStringLiteral("Battery Power"), {FakePowerSource::battery(percent, 100)}};
}

RunConditions withFloor(int floor)
{
    RunConditions c;
    c.batteryFloor = floor;
    return c;
}

// The part on a fake power source, screens, assertions, dimmer and notices; the CPU share of each
// counter reading is the test's.
class EndConditionsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_power.setSnapshot(onAdapter(80));
        m_watch = std::make_unique<SystemWatch>(m_power, m_screens, [] { return false; });
        m_thermal = std::make_unique<ThermalWatch>(
            ThermalWatch::Options{[] { return QList<TemperatureValue>(); }, std::nullopt, 1000});
        m_part = std::make_unique<EndConditions>(
            EndConditions::Seams{*m_watch, *m_thermal, m_notices, m_assertions, m_dimmer, m_settings,
                                 [this] {
                                     // The counters grow from reading to reading, and the share
                                     // comes from the difference between two: 0.1 adds 100 busy to
                                     // 1000 in total, which is 10 percent. This is also why a
                                     // first reading alone says nothing.
                                     m_counts.total += 1000;
                                     m_counts.busy += quint64(m_cpuShare * 1000);
                                     return std::optional(m_counts);
                                 },
                                 [this](qint32 pid) { return m_ended.contains(pid); }});
    }
    void TearDown() override
    {
        // The reverse of SetUp: the part was handed both watches by reference, so it has to go
        // before them.
        m_part.reset();
        m_thermal.reset();
        m_watch.reset();
        TempHomeTest::TearDown();
    }

    FakePowerSource m_power;
    FakeScreenSource m_screens;
    std::unique_ptr<SystemWatch> m_watch;
    std::unique_ptr<ThermalWatch> m_thermal;
    FakeRunNotices m_notices;
    FakePowerAssertionService m_service;
    PowerAssertions m_assertions{m_service};
    // The dimmer is given the same shared counts, so a test can read what reached it and also set
    // what it answers, as with idleReadable.
    std::shared_ptr<FakeDisplayDimmer::Counts> m_dimmed = std::make_shared<FakeDisplayDimmer::Counts>();
    FakeDisplayDimmer m_dimmer{m_dimmed};
    Settings m_settings;
    ActivitySampler::Counts m_counts;
    double m_cpuShare = 0.1;
    QSet<qint32> m_ended;
    std::unique_ptr<EndConditions> m_part;
};

} // namespace

TEST_F(EndConditionsTest, TheBatteryFloorCountsOnlyOnBatteryAtOrBelowIt)
{
    struct Case {
        PowerSnapshot power;
        EndConditions::Outcome outcome;
    };
    // On battery but with no battery listed, so the charge is unknown. It must not be taken for 0,
    // which would end the run at the floor.
    const PowerSnapshot unknownCharge{QStringLiteral("Battery Power"), {}};
    for (const Case& c :
         {Case{onAdapter(5), EndConditions::Outcome::unchanged}, Case{onBattery(21), EndConditions::Outcome::unchanged},
          Case{onBattery(20), EndConditions::Outcome::batteryFloor},
          Case{unknownCharge, EndConditions::Outcome::unchanged}}) {
        m_power.setSnapshot(c.power);
        // A new run for every case, so that no case starts from the outcome of the one before.
        m_part->begin(withFloor(20), std::nullopt);
        EXPECT_EQ(m_part->evaluate(false), c.outcome) << c.power.providingType.toStdString();
        EXPECT_EQ(m_part->onBattery(), c.power.providingType == QStringLiteral("Battery Power"));
    }
}

TEST_F(EndConditionsTest, WaitingGivesBackTheAssertionsAndTheDimmingUntilThePowerIsBack)
{
    // Held before the wait starts, so that the empty list further down shows a giving back and not
    // that nothing was ever taken.
    ASSERT_TRUE(m_assertions.acquire(true));
    RunConditions conditions;
    conditions.whileOnPower = true;
    conditions.whileExternalDisplay = true;
    m_part->begin(conditions, std::nullopt);
    QSignalSpy waiting(m_part.get(), &EndConditions::waitingReasonChanged);

    // Both missing: the adapter is named first.
    m_power.setSnapshot(onBattery(50));
    EXPECT_EQ(m_part->evaluate(false), EndConditions::Outcome::waitingChanged);
    EXPECT_EQ(m_part->waitingReason(), std::optional<QString>(QStringLiteral("電源アダプタが外れています")));
    EXPECT_TRUE(m_service.held.isEmpty());
    const int restores = m_dimmed->restores;
    EXPECT_GE(restores, 1);
    // The same state asked again is no change, so the caller hears of it once.
    EXPECT_EQ(m_part->evaluate(false), EndConditions::Outcome::unchanged);

    m_power.setSnapshot(onAdapter(50));
    // The reason moves from the adapter to the display. That counts as a change although the part
    // was waiting before and still is.
    EXPECT_EQ(m_part->evaluate(false), EndConditions::Outcome::waitingChanged);
    EXPECT_EQ(m_part->waitingReason(), std::optional<QString>(QStringLiteral("外部ディスプレイが外れています")));
    EXPECT_EQ(m_notices.mac.size(), 1); // still waiting: no second beginning told

    m_settings.dimWhenIdle = true;
    m_part->updateDimming();
    // The setting is on, but a waiting run must not dim, so the call does not get as far as the
    // dimmer.
    EXPECT_TRUE(m_dimmed->updates.isEmpty());

    m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
    EXPECT_EQ(m_part->evaluate(false), EndConditions::Outcome::waitingChanged);
    EXPECT_FALSE(m_part->waitingReason());
    EXPECT_EQ(m_service.held.size(), 3);
    // One notice for the beginning of the wait and one for its end.
    EXPECT_EQ(m_notices.mac.size(), 2);
    m_part->updateDimming();
    EXPECT_EQ(m_dimmed->updates.size(), 1);
    // Three changes: adapter missing, display missing, nothing missing. The end below adds none,
    // as the reason is already empty.
    EXPECT_EQ(waiting.count(), 3);

    m_part->end();
    EXPECT_FALSE(m_part->waitingReason());
    EXPECT_EQ(waiting.count(), 3);
}

// A dimmer that cannot read the idle time: told once a run, in the log and as a waiting notice,
// and the setting is left alone.
TEST_F(EndConditionsTest, AnUnreadableIdleTimeIsToldOnceARun)
{
    const QString text = QStringLiteral("このデスクトップでは操作のない時間を読み取れないため、画面を暗くできません。");
    m_settings.dimWhenIdle = true;
    m_dimmed->idleReadable = false;
    m_part->begin(RunConditions(), std::nullopt);
    TestEnv::logLines().clear();
    for (int tick = 0; tick < 3; ++tick)
        m_part->updateDimming();
    // The dimmer is still asked at every tick; it is the telling that is held to once.
    EXPECT_EQ(m_dimmed->updates.size(), 3);
    ASSERT_EQ(m_notices.mac.size(), 1);
    EXPECT_EQ(m_notices.mac[0].first, text);
    EXPECT_EQ(TestEnv::logLines(),
              QStringList{QStringLiteral(
                  "Tavrel: このデスクトップでは操作のない時間を読み取れないため、画面を暗くできません")});
    EXPECT_TRUE(m_settings.dimWhenIdle);

    // The notice goes where the user lets waiting notices go.
    m_settings.macEvents = {NotifyEvent::finished};
    m_part->begin(RunConditions(), std::nullopt);
    m_part->updateDimming();
    EXPECT_EQ(m_notices.mac.size(), 1);
    // The new run writes its own line to the log, while the notice stays back because waiting is
    // not among the chosen events.
    EXPECT_EQ(TestEnv::logLines().size(), 2);

    m_settings.macEvents = {NotifyEvent::waiting};
    m_part->begin(RunConditions(), std::nullopt);
    m_dimmed->idleReadable = true;
    m_part->updateDimming();
    EXPECT_EQ(m_notices.mac.size(), 1);
}

TEST_F(EndConditionsTest, IdlenessCountsFromTheFirstIdleSampleAndABusyOneStartsAgain)
{
    RunConditions conditions;
    conditions.untilIdle = true;
    m_part->begin(conditions, std::nullopt);
    EXPECT_FALSE(m_part->idleHeld(onBoth(t0))); // the first reading gives no sample
    EXPECT_FALSE(m_part->idleHeld(onBoth(t0.addSecs(5))));
    // The idle time starts at the reading that completed the first sample, not at t0.
    EXPECT_EQ(m_part->idleSince(), std::optional(t0.addSecs(5)));

    m_cpuShare = 0.9;
    EXPECT_FALSE(m_part->idleHeld(onBoth(t0.addSecs(10))));
    EXPECT_FALSE(m_part->idleSince());

    m_cpuShare = 0.1;
    // This is 195 seconds after the first idle start at t0 + 5, more than the 180 needed. The
    // false below therefore shows that the busy sample threw that start away.
    const QDateTime since = t0.addSecs(200);
    EXPECT_FALSE(m_part->idleHeld(onBoth(since)));
    ASSERT_TRUE(m_part->idleSince());
    EXPECT_FALSE(m_part->idleHeld(onBoth(since.addSecs(179))));
    EXPECT_TRUE(m_part->idleHeld(onBoth(since.addSecs(180))));

    // Without the condition idleness means nothing.
    m_part->begin(RunConditions(), std::nullopt);
    // More than 180 seconds have passed, so the answer comes from the missing condition and not
    // from too short a time.
    EXPECT_FALSE(m_part->idleHeld(onBoth(since.addSecs(400))));
    EXPECT_FALSE(m_part->idleSince());
}

TEST_F(EndConditionsTest, TheWatchedApplicationEndsWithItsProcess)
{
    m_part->begin(RunConditions(), RunningApp{77, QStringLiteral("org.gnome.Calculator"), std::nullopt, {}, true});
    EXPECT_FALSE(m_part->watchedAppEnded());
    m_ended << 77;
    EXPECT_TRUE(m_part->watchedAppEnded());

    // A run that lost its application, or never had one, has nothing to wait for.
    m_ended.clear();
    // With m_ended cleared process 77 counts as running again, so the true below comes from end
    // having dropped the application.
    m_part->end();
    EXPECT_TRUE(m_part->watchedAppEnded());
}
