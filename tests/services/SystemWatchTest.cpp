/*
 * Feeds a SystemWatch from a fake power source, fake screens and a lid flag, and checks what it
 * derives from them: adapter or battery, percent, external display, lid and clamshell. A test
 * changes a fake and then reads the watch, at once where the fake announces the change, or after
 * an explicit refresh. In a test mode a sensors file named through the environment stands in for
 * those inputs, and the fake's read counter shows that the power source was left alone. The last
 * tests check the lookup of that file and its number parsing directly.
 */
#include "services/SystemWatch.h"
#include "services/TestSensors.h"

#include "support/FakePowerSource.h"
#include "support/FakeScreenSource.h"
#include "support/TestEnv.h"

#include <QSignalSpy>

#include <memory>

namespace {

// With a maximum of 100 the capacity is the percentage itself, so a test can state the percent it
// expects back.
PowerSnapshot onBattery(qint64 percent)
{
    return {QStringLiteral("Battery Power"), {FakePowerSource::battery(percent, 100)}};
}

// The battery is still present here and only the supplying source differs, which lets a test
// separate a low battery from running on that battery.
PowerSnapshot onAdapter(qint64 percent)
{
    return {QStringLiteral("AC Power"), {FakePowerSource::battery(percent, 100)}};
}

class SystemWatchTest : public TempHomeTest {
protected:
    // The callback is attached after construction, so whatever the watch reads while it is being
    // built does not count in m_changes. The lid is a function that reads m_lid at the time of the
    // call; the watch sees a new value at its next look.
    std::unique_ptr<SystemWatch> makeWatch()
    {
        auto watch = std::make_unique<SystemWatch>(m_power, m_screens, [this] { return m_lid; });
        watch->setOnChange([this] { ++m_changes; });
        return watch;
    }
    // The test mode with a sensors file of these lines.
    void useSensors(const QByteArray& lines)
    {
        // The path is the same on each call, so a second call replaces the earlier contents. Both
        // variables are needed: the path alone does not switch the file on, as
        // FileOnlyInTheTestModes shows.
        const QString path = home() + QStringLiteral("/sensors");
        writeFile(path, lines);
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                {QStringLiteral("TAVREL_TEST_SENSORS"), path}});
    }

    // The watch keeps working with these after makeWatch returns. A test holds its watch in a
    // local variable, which is gone before the fixture and its fakes are destroyed.
    FakePowerSource m_power;
    FakeScreenSource m_screens;
    // Setting this tells nobody. A test has to follow it with a screen change or a refresh before
    // the watch can report the new lid state.
    bool m_lid = false;
    int m_changes = 0;
};

} // namespace

TEST_F(SystemWatchTest, LidBlockedOnlyOnBatteryAtTenPercentOrLess)
{
    struct Case {
        const char* name;
        PowerSnapshot snapshot;
        bool blocked;
    };
    // Three conditions must hold together: battery power, a battery that is present, and at most
    // 10 percent. Each refused case breaks one of them; 11 percent sits just past the limit, and
    // adapter power lets even 5 percent through.
    const Case cases[] = {
        {"battery 10", onBattery(10), true},
        {"battery 0", onBattery(0), true},
        {"battery 11", onBattery(11), false},
        {"adapter 5", onAdapter(5), false},
        {"battery power without a battery", {QStringLiteral("Battery Power"), {}}, false},
    };
    auto watch = makeWatch();
    for (const Case& c : cases) {
        m_power.setSnapshot(c.snapshot);
        EXPECT_EQ(watch->lidBlockedByBattery(), c.blocked) << c.name;
    }
}

TEST_F(SystemWatchTest, BatteryPercentFromTheInternalBatteries)
{
    // Counted as a battery, this would give 1 of 2, so 50 percent, a value that could not be
    // mistaken for the expected 70.
    PowerSourceInfo ups;
    ups.type = QStringLiteral("UPS");
    ups.currentCapacity = 1;
    ups.maxCapacity = 2;
    struct Case {
        const char* name;
        QList<PowerSourceInfo> sources;
        std::optional<int> percent;
    };
    // The percent is rounded, not cut off: 999 of 1000 is 99.9 and becomes 100, 5 of 1000 is 0.5
    // and becomes 1. In the mixed case the entries to skip come after the good battery, because
    // the last battery wins and a counted one would replace the 70. A maximum of zero has no
    // percentage to compute.
    const Case cases[] = {
        {"999 of 1000", {FakePowerSource::battery(999, 1000)}, 100},
        {"half rounds away from zero", {FakePowerSource::battery(5, 1000)}, 1},
        {"the last battery wins", {FakePowerSource::battery(20, 100), FakePowerSource::battery(70, 100)}, 70},
        {"other kinds and a zero maximum are skipped",
         {FakePowerSource::battery(70, 100), ups, FakePowerSource::battery(10, 0)},
         70},
        {"no battery at all", {}, std::nullopt},
    };
    auto watch = makeWatch();
    for (const Case& c : cases) {
        m_power.setSnapshot({QStringLiteral("AC Power"), c.sources});
        EXPECT_EQ(watch->batteryPercent(), c.percent) << c.name;
    }
}

TEST_F(SystemWatchTest, DesktopWithoutPowerInformationIsOnTheAdapter)
{
    // No snapshot is set, so the watch works from what the fake starts with. The percent is then
    // absent rather than 0, and the lid is not blocked.
    auto watch = makeWatch();
    EXPECT_TRUE(watch->onAC());
    EXPECT_FALSE(watch->batteryPercent());
    EXPECT_FALSE(watch->lidBlockedByBattery());
}

TEST_F(SystemWatchTest, OnChangeOnlyForAChangedValue)
{
    // Set before the watch exists, so 50 percent on the adapter is its starting state and not a
    // change.
    m_power.setSnapshot(onAdapter(50));
    auto watch = makeWatch();
    QSignalSpy percent(watch.get(), &SystemWatch::batteryPercentChanged);
    QSignalSpy ac(watch.get(), &SystemWatch::onACChanged);

    // 50 to 49 on the same source: the percent signal and the callback fire once, the adapter
    // signal stays quiet.
    m_power.setSnapshot(onAdapter(49));
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(percent.count(), 1);
    EXPECT_EQ(ac.count(), 0);

    // Both ways in, an explicit refresh and a notice from the source, bring the same values again
    // and must not reach the callback.
    watch->refreshPower();
    m_power.setSnapshot(onAdapter(49));
    EXPECT_EQ(m_changes, 1);
}

TEST_F(SystemWatchTest, ExternalDisplayIsAnyConnectorButTheBuiltInPanel)
{
    struct Case {
        QStringList names;
        bool external;
    };
    // The built-in panel is recognised by its connector kind, with or without a hyphen before the
    // number (LVDS1, DSI-1). One other connector is enough, even next to the panel.
    const Case cases[] = {
        {{}, false},
        {{QStringLiteral("eDP-1")}, false},
        {{QStringLiteral("LVDS1"), QStringLiteral("DSI-1")}, false},
        {{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}, true},
        {{QStringLiteral("DP-2")}, true},
        {{QString()}, false}, // a screen without a connector name is not judged
    };
    auto watch = makeWatch();
    for (const Case& c : cases) {
        m_screens.setNames(c.names);
        EXPECT_EQ(watch->hasExternalDisplay(), c.external) << c.names.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(SystemWatchTest, ClosingTheLidOnAnExternalDisplayIsClamshell)
{
    // The external display is there before and after, so the lid alone decides when clamshell
    // begins.
    m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
    auto watch = makeWatch();
    QSignalSpy clamshell(watch.get(), &SystemWatch::inClamshellChanged);
    EXPECT_FALSE(watch->inClamshell());

    // Closing the lid takes the panel away, which is what wakes the watch.
    m_lid = true;
    // The screen notice makes the watch ask for the lid as well. Without this call the new m_lid
    // would go unseen.
    m_screens.setNames({QStringLiteral("HDMI-1")});
    EXPECT_TRUE(watch->lidClosed());
    EXPECT_TRUE(watch->hasExternalDisplay());
    EXPECT_TRUE(watch->inClamshell());
    // Lid and screens changed together, yet the signal and the callback each come once.
    EXPECT_EQ(clamshell.count(), 1);
    EXPECT_EQ(m_changes, 1);
}

TEST_F(SystemWatchTest, SensorsFileDrivesPowerDisplaysAndLid)
{
    m_power.setSnapshot(onAdapter(90));
    auto watch = makeWatch();
    useSensors("POWER=battery\nBATTERY=10\nEXTERNAL=1\nLID=closed\n");
    // Taken after the watch was built, so its own first reads are not held against the refresh
    // below.
    const int realReads = m_power.reads();
    watch->refreshIfTesting();
    EXPECT_FALSE(watch->onAC());
    EXPECT_EQ(watch->batteryPercent(), 10);
    EXPECT_TRUE(watch->lidBlockedByBattery());
    EXPECT_TRUE(watch->inClamshell());
    EXPECT_EQ(m_power.reads(), realReads);
    EXPECT_EQ(m_changes, 2); // once for power, once for displays

    // Keys left out fall to defaults and not to the previous file: no POWER means adapter, no LID
    // means open. EXTERNAL=yes does not count as a display. The battery is still at 10, but on the
    // adapter that blocks nothing.
    useSensors("BATTERY=10\nEXTERNAL=yes\n");
    watch->refreshIfTesting();
    EXPECT_TRUE(watch->onAC());
    EXPECT_FALSE(watch->lidBlockedByBattery());
    EXPECT_FALSE(watch->hasExternalDisplay());
    EXPECT_FALSE(watch->lidClosed());
}

TEST_F(SystemWatchTest, UnusableSensorsFileFallsBackToTheSystem)
{
    m_power.setSnapshot(onBattery(30));
    auto watch = makeWatch();
    // A bad number does not discard the file: the percent is absent, and the real source's 30 does
    // not fill the gap.
    useSensors("POWER=battery\nBATTERY=abc\n");
    watch->refreshIfTesting();
    EXPECT_FALSE(watch->batteryPercent()); // unreadable number: absent

    // The length is given so that exactly the ten bytes of text and the two invalid ones are
    // written. The whole file is then refused, including its readable BATTERY=5.
    writeFile(home() + QStringLiteral("/sensors"), QByteArray("BATTERY=5\n\xff\xfe", 12));
    watch->refreshIfTesting();
    EXPECT_EQ(watch->batteryPercent(), 30); // not UTF-8: the real source again
}

TEST_F(SystemWatchTest, RefreshIfTestingDoesNothingOutsideTheTestMode)
{
    auto watch = makeWatch();
    const int reads = m_power.reads();
    watch->refreshIfTesting();
    EXPECT_EQ(m_power.reads(), reads);
}

TEST_F(SystemWatchTest, RegularCheckReadsTheFileOrElseTheDisplaysOnly)
{
    m_power.setSnapshot(onAdapter(90));
    auto watch = makeWatch();
    const int reads = m_power.reads();
    // A lid that cannot tell its changes is only seen by asking.
    m_lid = true;
    // Outside the test mode this check asks for the lid again but leaves the power source alone,
    // hence the unchanged read count.
    watch->refreshForChecks();
    EXPECT_TRUE(watch->lidClosed());
    EXPECT_EQ(m_power.reads(), reads);

    // The file has no LID line, so the lid reads as open although m_lid is still true: the file
    // replaces the real lid too.
    useSensors("POWER=battery\nBATTERY=10\nEXTERNAL=1\n");
    watch->refreshForChecks();
    EXPECT_FALSE(watch->onAC());
    EXPECT_EQ(watch->batteryPercent(), 10);
    EXPECT_TRUE(watch->hasExternalDisplay());
    EXPECT_FALSE(watch->lidClosed());
    EXPECT_EQ(m_power.reads(), reads);
}

// The checks take the screens from their change signals: a screen that came or went is seen by
// the next check, also when it changed while a test sensors file stood in for the displays.
TEST_F(SystemWatchTest, RegularCheckSeesScreensThatCameOrWent)
{
    m_screens.setNames({QStringLiteral("eDP-1")});
    auto watch = makeWatch();
    m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
    watch->refreshForChecks();
    EXPECT_TRUE(watch->hasExternalDisplay());

    // From here the file answers for the displays, so the unplugging below must not show yet.
    useSensors("EXTERNAL=1\n");
    m_screens.setNames({QStringLiteral("eDP-1")}); // unplugged during the test mode
    watch->refreshForChecks();
    EXPECT_TRUE(watch->hasExternalDisplay());

    // Leaving the test mode has to bring up the change that happened behind the file: HDMI-1 is
    // gone, and an answer kept from before would still say external.
    setEnv({});
    watch->refreshForChecks();
    EXPECT_FALSE(watch->hasExternalDisplay());
    m_screens.setNames({QStringLiteral("DP-2")});
    m_lid = true;
    watch->refreshForChecks();
    EXPECT_TRUE(watch->inClamshell());
}

TEST_F(SystemWatchTest, APowerSourceWithoutNoticesIsLoggedOnce)
{
    // Must come before makeWatch, since the log line is expected right after construction, without
    // any refresh.
    m_power.setWatchesChanges(false);
    auto watch = makeWatch();
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines().first().startsWith(QStringLiteral("Tavrel: 電源の知らせを受け取れません")));
}

TEST(SystemWatchMessage, NamesTheLowBatteryLimit)
{
    // The limit in this text is the same 10 percent that the lid cases above test; the two have to
    // change together.
    EXPECT_EQ(SystemWatch::lidBlockedMessage(),
              QStringLiteral("バッテリー残量が 10% 以下のため、オンにできません。電源アダプタに接続してください"));
}

class TestSensorsTest : public TempHomeTest {};

TEST_F(TestSensorsTest, FileOnlyInTheTestModes)
{
    const QString path = home() + QStringLiteral("/s");
    // A path without a test mode is ignored, so a stray variable cannot replace real readings.
    setEnv({{QStringLiteral("TAVREL_TEST_SENSORS"), path}});
    EXPECT_FALSE(TestSensors::file());

    setEnv(
        {{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")}, {QStringLiteral("TAVREL_TEST_SENSORS"), {}}});
    EXPECT_FALSE(TestSensors::file());

    setEnv(
        {{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")}, {QStringLiteral("TAVREL_TEST_SENSORS"), path}});
    // The lookup gives the path without asking whether the file exists; values() is what comes
    // back absent for a missing file.
    EXPECT_EQ(TestSensors::file(), path);
    EXPECT_FALSE(TestSensors::values()); // no such file yet

    const QString report = home() + QStringLiteral("/report.txt");
    // In the self-test mode the given path is passed over, and the file is expected in a folder
    // next to the report.
    setEnv({{QStringLiteral("TAVREL_SELFTEST"), report}, {QStringLiteral("TAVREL_TEST_SENSORS"), path}});
    EXPECT_EQ(TestSensors::file(), home() + QStringLiteral("/tavrel-selftest-config/sensors"));
}

TEST(TestSensorsValues, NumbersReadStrictly)
{
    // A sign is accepted, a leading space or a fraction is not. The value of E is about 1e20, past
    // the 64-bit range of roughly 9.2e18, and is refused rather than clamped.
    const ConfigStore::KeyValues v{{QStringLiteral("A"), QStringLiteral("+12")},
                                   {QStringLiteral("B"), QStringLiteral("-3")},
                                   {QStringLiteral("C"), QStringLiteral(" 4")},
                                   {QStringLiteral("D"), QStringLiteral("1.5")},
                                   {QStringLiteral("E"), QStringLiteral("99999999999999999999")},
                                   {QStringLiteral("F"), QStringLiteral("")}};
    EXPECT_EQ(TestSensors::integer(v, QStringLiteral("A")), 12);
    EXPECT_EQ(TestSensors::integer(v, QStringLiteral("B")), -3);
    EXPECT_FALSE(TestSensors::integer(v, QStringLiteral("C")));
    EXPECT_FALSE(TestSensors::integer(v, QStringLiteral("D")));
    EXPECT_FALSE(TestSensors::integer(v, QStringLiteral("E"))); // too large
    EXPECT_FALSE(TestSensors::integer(v, QStringLiteral("F")));
    EXPECT_FALSE(TestSensors::integer(v, QStringLiteral("missing")));
    // number() takes the fraction that integer() refuses but is just as strict about the leading
    // space.
    EXPECT_EQ(TestSensors::number(v, QStringLiteral("D")), 1.5);
    EXPECT_EQ(TestSensors::number(v, QStringLiteral("B")), -3.0);
    EXPECT_FALSE(TestSensors::number(v, QStringLiteral("C")));
    EXPECT_FALSE(TestSensors::number(v, QStringLiteral("F")));
}
