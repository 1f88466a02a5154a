/*
 * Drives UPowerPowerSource against a mocked UPower daemon on the fake desktop's system bus and
 * checks what PowerSnapshot comes out. The fixture gives each test its own source, and its helpers
 * change the mock by D-Bus calls. Such a change reaches the source later, through signals, so
 * tests that read the fixture's source after a change first wait, either on the snapshot itself or
 * on a QSignalSpy over changed. The mapping of a single device is checked without those signals,
 * by handing property maps straight to batteryInfo.
 */
#include "fake-desktop/FakeDesktop.h"

#include "platform/UPowerPowerSource.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace FakeDesktop;

namespace {

class UPowerPowerSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        // A new source for each test, so a picture kept by one test's source can't show up in the
        // next test.
        source = std::make_unique<UPowerPowerSource>(connection(Bus::system));
    }

    // Calls the mock method named by the caller, with a fixed device name, and returns the object
    // path from the reply. A test needs that path to change the device later.
    QString addBattery(const char* method, double percent, qint64 seconds)
    {
        const QDBusMessage reply = mockCall(Bus::system, upower, upowerPath, QString::fromLatin1(method),
                                            {QStringLiteral("BAT0"), QStringLiteral("Battery"), percent, seconds});
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. If the reply has no arguments, value(0) yields an empty string.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).toString();
    }

    // True means the mock took the new value, not that the source has seen it; callers that read
    // the fixture's source wait for that separately.
    bool setOnBattery(bool on)
    {
        return setProperty(Bus::system, upower, upowerPath, QStringLiteral("org.freedesktop.UPower"),
                           QStringLiteral("OnBattery"), on);
    }

    std::unique_ptr<UPowerPowerSource> source;
};

} // namespace

TEST_F(UPowerPowerSourceTest, BatteryAndAdapterBecomeTheSnapshot)
{
    // Read before any change, so that the later reads also show an earlier picture being replaced.
    PowerSnapshot empty = source->snapshot();
    EXPECT_EQ(empty.providingType, QStringLiteral("AC Power"));
    EXPECT_TRUE(empty.sources.isEmpty());

    mockCall(Bus::system, upower, upowerPath, QStringLiteral("AddAC"), {QStringLiteral("AC"), QStringLiteral("Mains")});
    addBattery("AddDischargingBattery", 42.6, 3600);
    ASSERT_TRUE(setOnBattery(true));
    // The picture is read again once the daemon's signals have told of the changes.
    PowerSnapshot snapshot;
    // The adapter, the battery and OnBattery are three separate changes, so the wait needs both
    // conditions at once. The lambda stores each reading in the outer variable, and the checks
    // below look at the last one.
    ASSERT_TRUE(waitUntil([&] {
        snapshot = source->snapshot();
        return snapshot.providingType == QStringLiteral("Battery Power") && !snapshot.sources.isEmpty();
    }));
    ASSERT_EQ(snapshot.sources.size(), 1); // the adapter is no source
    const PowerSourceInfo& battery = snapshot.sources[0];
    EXPECT_EQ(battery.type, QStringLiteral("InternalBattery"));
    // Percentages are rounded to the nearest whole number, 42.6 to 43, and seconds become minutes,
    // 3600 to 60. A discharging battery has no timeToFull at all.
    EXPECT_EQ(battery.currentCapacity, 43);
    EXPECT_EQ(battery.maxCapacity, 100);
    EXPECT_EQ(battery.isCharging, false);
    EXPECT_EQ(battery.timeToEmpty, 60);
    EXPECT_FALSE(battery.timeToFull);
}

TEST_F(UPowerPowerSourceTest, DeviceStatesMapToChargingAndTimes)
{
    struct Case {
        const char* what;
        QVariantMap device;
        bool counts;
        bool charging;
        std::optional<qint64> toEmpty;
        std::optional<qint64> toFull;
    };
    // The base device is a present, discharging battery that powers the machine. The u suffix and
    // qint64 keep the property types UPower sends, unsigned 32-bit and signed 64-bit.
    const QVariantMap battery{{QStringLiteral("Type"), 2u},        {QStringLiteral("PowerSupply"), true},
                              {QStringLiteral("IsPresent"), true}, {QStringLiteral("Percentage"), 50.0},
                              {QStringLiteral("State"), 2u},       {QStringLiteral("TimeToEmpty"), qint64(0)}};
    // Copies the base and replaces one property, so a case differs from the base by just that key.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap d = battery;
        d.insert(key, value);
        return d;
    };
    QVariantMap charging = with(QStringLiteral("State"), 1u);
    // 1770 seconds are 29.5 minutes, and the expected 30 shows that the result is rounded, not cut
    // off.
    charging.insert(QStringLiteral("TimeToFull"), qint64(1770));
    // Three results must stay apart: no value when the time doesn't apply, -1 when it applies but
    // the daemon has no estimate (missing or 0), and 0 minutes to full for a full battery. The
    // last three devices give no info at all.
    const QList<Case> cases{
        {"discharging, time not yet known", battery, true, false, -1, std::nullopt},
        {"charging", charging, true, true, std::nullopt, 30},
        {"charging, time not yet known", with(QStringLiteral("State"), 1u), true, true, std::nullopt, -1},
        {"full", with(QStringLiteral("State"), 4u), true, false, std::nullopt, 0},
        {"a mouse's battery", with(QStringLiteral("PowerSupply"), false), false, false, {}, {}},
        {"an empty battery bay", with(QStringLiteral("IsPresent"), false), false, false, {}, {}},
        {"the adapter", with(QStringLiteral("Type"), 1u), false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PowerSourceInfo> info = UPowerPowerSource::batteryInfo(c.device);
        ASSERT_EQ(info.has_value(), c.counts);
        // The assertion above has already matched info with c.counts, so the devices skipped here
        // are those that were meant to be rejected.
        if (!info)
            continue;
        EXPECT_EQ(info->isCharging, c.charging);
        EXPECT_EQ(info->timeToEmpty, c.toEmpty);
        EXPECT_EQ(info->timeToFull, c.toFull);
    }
}

// The picture is kept between changes: each change, once announced, is in the next one.
TEST_F(UPowerPowerSourceTest, ChangesAreAnnouncedAndInTheNextSnapshot)
{
    // The spy has to be connected before the first change, or its signal could go uncounted.
    QSignalSpy changed(source.get(), &PowerSource::changed);
    EXPECT_EQ(source->snapshot().providingType, QStringLiteral("AC Power"));
    ASSERT_TRUE(setOnBattery(true));
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source->snapshot().providingType, QStringLiteral("Battery Power"));

    changed.clear();
    // The path is kept because SetDeviceProperties below addresses the device by it.
    const QString path = addBattery("AddChargingBattery", 80, 600);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source->snapshot().sources.value(0).currentCapacity, 80);

    // One value goes up and one down: 81.0 must read 81, and 79.4 must read 79.
    for (const double percent : {81.0, 79.4}) {
        changed.clear();
        // The path is wrapped in QDBusObjectPath because a plain string would travel as a
        // different D-Bus type.
        mockCall(Bus::system, upower, upowerPath, QStringLiteral("SetDeviceProperties"),
                 {QVariant::fromValue(QDBusObjectPath(path)), QVariantMap{{QStringLiteral("Percentage"), percent}}});
        ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
        EXPECT_EQ(source->snapshot().sources.value(0).currentCapacity, std::lround(percent));
        EXPECT_EQ(source->snapshot().sources.value(0).currentCapacity, std::lround(percent)); // kept
    }

    // Clearing comes before the change; otherwise the count left by the previous step would end
    // the wait at once.
    changed.clear();
    ASSERT_TRUE(setOnBattery(false));
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source->snapshot().providingType, QStringLiteral("AC Power"));
}

TEST_F(UPowerPowerSourceTest, FollowsTheDaemonGoingAwayAndComingBack)
{
    QSignalSpy changed(source.get(), &PowerSource::changed);
    ASSERT_TRUE(stopService(Bus::system, upower));
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    const PowerSnapshot gone = source->snapshot();
    // Empty text means unknown. It differs from "AC Power", which a running daemon without devices
    // gives.
    EXPECT_TRUE(gone.providingType.isEmpty());
    EXPECT_TRUE(gone.sources.isEmpty());

    changed.clear();
    auto again = StartedMock::start(QStringLiteral("upower"), Bus::system, upower);
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source->snapshot().providingType, QStringLiteral("AC Power"));

    // The new daemon's changes reach us too.
    changed.clear();
    ASSERT_TRUE(setOnBattery(true));
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source->snapshot().providingType, QStringLiteral("Battery Power"));
}

// With the daemon on the system bus, the process-wide source is the daemon's, not the kernel files'.
TEST_F(UPowerPowerSourceTest, TheSharedSourceIsTheDaemonWhenTheBusHasIt)
{
    addBattery("AddDischargingBattery", 42.6, 3600);
    ASSERT_TRUE(setOnBattery(true));
    const PowerSnapshot snapshot = PowerSource::shared().snapshot();
    EXPECT_EQ(snapshot.providingType, QStringLiteral("Battery Power"));
    ASSERT_EQ(snapshot.sources.size(), 1);
    EXPECT_EQ(snapshot.sources[0].currentCapacity, 43);
    // The shared source must belong to the application's main thread, whose event loop delivers
    // its queued signals.
    EXPECT_EQ(PowerSource::shared().thread(), QCoreApplication::instance()->thread());
}
