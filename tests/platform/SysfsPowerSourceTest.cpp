/*
 * Checks how SysfsPowerSource turns the kernel's power_supply files into a PowerSnapshot. Most
 * tests call the static read on a root folder, either a recorded machine or a SupplyTree written
 * for the case. They cover which supply provides the power, which batteries count, and how
 * capacity and times follow from the attributes present. The last test builds a live source and
 * changes a file under it, to see the change announced.
 */
#include "platform/SysfsPowerSource.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString data = QStringLiteral(TAVREL_TEST_DATA "/readings/");

// A power_supply tree written by the test: supply name -> attribute files.
class SupplyTree {
public:
    // Writes one attribute with the trailing newline the kernel adds. Setting it again replaces
    // the old value, which the listener test relies on.
    void set(const QString& supply, const QString& file, const QByteArray& value)
    {
        const QString dir = m_dir.path() + QStringLiteral("/class/power_supply/") + supply;
        QDir().mkpath(dir);
        QFile f(dir + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(value + '\n');
    }
    // Sets the least a battery needs here, type and status; tests add the capacity attributes they
    // need.
    void battery(const QString& name, const QByteArray& status)
    {
        set(name, QStringLiteral("type"), "Battery");
        set(name, QStringLiteral("status"), status);
    }
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(SysfsPowerSource, LaptopOnBatteryWithTheEstimateFromThePresentDraw)
{
    const PowerSnapshot s = SysfsPowerSource::read(data + QStringLiteral("laptop/sys"));
    EXPECT_EQ(s.providingType, QStringLiteral("Battery Power"));
    ASSERT_EQ(s.sources.size(), 1); // the mouse's battery is not the machine's
    const PowerSourceInfo& b = s.sources.first();
    EXPECT_EQ(b.type, QStringLiteral("InternalBattery"));
    EXPECT_EQ(b.currentCapacity, 57);
    EXPECT_EQ(b.maxCapacity, 100);
    EXPECT_EQ(b.isCharging, false);
    // Energy left divided by the draw gives hours: 28.5 / 9.5 = 3, so 180 minutes.
    EXPECT_EQ(b.timeToEmpty, 180); // 28.5 Wh at 9.5 W
    EXPECT_FALSE(b.timeToFull);
}

TEST(SysfsPowerSource, DesktopWithoutSuppliesIsUnknownAndHasNoBattery)
{
    const PowerSnapshot s = SysfsPowerSource::read(data + QStringLiteral("desktop/sys"));
    // With neither adapter nor battery the provider is unknown, shown as empty text and not as "AC
    // Power".
    EXPECT_TRUE(s.providingType.isEmpty());
    EXPECT_TRUE(s.sources.isEmpty());
}

TEST(SysfsPowerSource, WhichSupplyProvides)
{
    struct Case {
        const char* name;
        // Fills an empty tree made for this case, so supplies from one case don't reach the next.
        std::function<void(SupplyTree&)> build;
        QString providing;
    };
    // One online adapter or USB port is enough for AC. With none online, a discharging battery
    // means battery power. If there is no adapter entry, a full battery points to AC, since it
    // isn't being drained. An offline port with no battery beside it tells nothing, so the result
    // stays empty.
    const Case cases[] = {
        {"adapter online",
         [](SupplyTree& t) {
             t.set("AC", "type", "Mains");
             t.set("AC", "online", "1");
             t.battery("BAT0", "Charging");
         },
         QStringLiteral("AC Power")},
        {"any online port counts",
         [](SupplyTree& t) {
             t.set("AC", "type", "Mains");
             t.set("AC", "online", "0");
             t.set("ucsi-source-psy-USBC000:001", "type", "USB");
             t.set("ucsi-source-psy-USBC000:001", "online", "1");
             t.battery("BAT0", "Charging");
         },
         QStringLiteral("AC Power")},
        {"adapter offline",
         [](SupplyTree& t) {
             t.set("AC", "type", "Mains");
             t.set("AC", "online", "0");
             t.battery("BAT0", "Discharging");
         },
         QStringLiteral("Battery Power")},
        {"no adapter entry, battery discharging", [](SupplyTree& t) { t.battery("BAT0", "Discharging"); },
         QStringLiteral("Battery Power")},
        {"no adapter entry, battery full", [](SupplyTree& t) { t.battery("BAT0", "Full"); },
         QStringLiteral("AC Power")},
        {"desktop with an idle USB port only",
         [](SupplyTree& t) {
             t.set("ucsi-source-psy-USBC000:001", "type", "USB");
             t.set("ucsi-source-psy-USBC000:001", "online", "0");
         },
         QString()},
    };
    for (const Case& c : cases) {
        SupplyTree tree;
        c.build(tree);
        EXPECT_EQ(SysfsPowerSource::read(tree.root()).providingType, c.providing) << c.name;
    }
}

TEST(SysfsPowerSource, CapacityAndTimeFromWhatTheDriverOffers)
{
    SupplyTree tree;
    tree.battery("BAT0", "Charging");
    // Charge counters are passed on as they are, not as a percentage. The time is what is missing
    // divided by the current: (4000000 - 2000000) / 1000000 = 2 hours, so 120 minutes to full.
    tree.set("BAT0", "charge_now", "2000000");
    tree.set("BAT0", "charge_full", "4000000");
    tree.set("BAT0", "current_now", "1000000");
    tree.battery("BAT1", "Discharging");
    // This driver offers a percentage and its own estimate in seconds: 5400 / 60 = 90 minutes.
    tree.set("BAT1", "capacity", "40");
    tree.set("BAT1", "time_to_empty_now", "5400");
    tree.battery("BAT2", "Discharging");
    tree.set("BAT2", "energy_now", "10");
    tree.set("BAT2", "energy_full", "20");
    // A draw of 0 can't be divided by, so the time is reported as -1, not yet known.
    tree.set("BAT2", "power_now", "0"); // just unplugged: no estimate yet
    tree.battery("BAT3", "Full");
    tree.set("BAT3", "present", "0"); // an empty bay

    const PowerSnapshot s = SysfsPowerSource::read(tree.root());
    // BAT3 is not present and drops out; the other three come in the order of their names.
    ASSERT_EQ(s.sources.size(), 3);
    EXPECT_EQ(s.sources[0].currentCapacity, 2000000);
    EXPECT_EQ(s.sources[0].maxCapacity, 4000000);
    EXPECT_EQ(s.sources[0].isCharging, true);
    EXPECT_EQ(s.sources[0].timeToFull, 120);
    EXPECT_EQ(s.sources[1].currentCapacity, 40);
    EXPECT_EQ(s.sources[1].timeToEmpty, 90);
    EXPECT_EQ(s.sources[2].timeToEmpty, -1);
}

TEST(SysfsPowerSource, ListenersHearAChangeOfTheFiles)
{
    SupplyTree tree;
    // These files must exist before the source is built, so that the later 0 is a change from a
    // known state and not the first reading.
    tree.set("AC", "type", "Mains");
    tree.set("AC", "online", "1");
    SysfsPowerSource source(tree.root(), 20);
    // Connected before the file changes, so the one expected signal is counted.
    QSignalSpy spy(&source, &PowerSource::changed);
    tree.set("AC", "online", "0");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return spy.count() == 1; }, 5000));
    EXPECT_EQ(source.snapshot().providingType, QString()); // no battery: unknown
}
