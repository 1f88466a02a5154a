// The lid from logind, else UPower, else the ACPI button files: the services are the fake desktop's
// mocks, the /proc trees fixtures.
#include "fake-desktop/FakeDesktop.h"
#include "platform/LinuxLidSensor.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace FakeDesktop;

namespace {

QString procTree(const char* name)
{
    return QStringLiteral(TAVREL_TEST_DATA "/lidsensor/") + QLatin1String(name);
}

bool setLogindLid(bool closed)
{
    return setProperty(Bus::system, logind, logindPath, QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("LidClosed"), closed);
}

bool setUPowerLid(bool closed)
{
    return setProperty(Bus::system, upower, upowerPath, QStringLiteral("org.freedesktop.UPower"),
                       QStringLiteral("LidIsClosed"), closed);
}

} // namespace

TEST(LinuxLidSensor, WithoutABusTheAcpiButtonTells)
{
    struct Case {
        const char* tree;
        std::optional<bool> closed;
    };
    const Case cases[] = {
        {"closed", true},
        {"open", false},
        {"two", true}, // any closed lid counts
        {"missing", std::nullopt},
    };
    for (const Case& c : cases) {
        LinuxLidSensor sensor(QDBusConnection(QStringLiteral("tavrel-no-bus")), procTree(c.tree));
        EXPECT_EQ(sensor.closed(), c.closed) << c.tree;
    }
}

// The services' flags come through their change signals, so each step waits for the sensor to follow.
TEST(LinuxLidSensor, LogindFirstThenUPowerThenTheAcpiButton)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    LinuxLidSensor sensor(connection(Bus::system), procTree("closed"));
    const auto follows = [&sensor](bool closed) {
        return TestEnv::waitUntil([&] { return sensor.closed() == closed; });
    };

    ASSERT_TRUE(setLogindLid(true));
    ASSERT_TRUE(setUPowerLid(false));
    EXPECT_TRUE(follows(true));
    ASSERT_TRUE(setLogindLid(false));
    EXPECT_TRUE(follows(false)); // logind wins over the others

    ASSERT_TRUE(stopService(Bus::system, logind));
    EXPECT_EQ(sensor.closed(), false);
    ASSERT_TRUE(setUPowerLid(true));
    EXPECT_TRUE(follows(true));

    ASSERT_TRUE(stopService(Bus::system, upower));
    EXPECT_TRUE(follows(true)); // the closed fixture
    EXPECT_EQ(LinuxLidSensor(connection(Bus::system), procTree("open")).closed(), false);
}

TEST(LinuxLidSensor, ALidChangeArrivesByItsSignal)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    ASSERT_TRUE(setLogindLid(false));
    LinuxLidSensor sensor(connection(Bus::system), procTree("missing"));
    EXPECT_EQ(sensor.closed(), false);
    int changes = 0;
    sensor.setOnChange([&changes] { ++changes; });

    ASSERT_TRUE(setLogindLid(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return changes > 0; }));
    EXPECT_EQ(sensor.closed(), true);
    ASSERT_TRUE(setLogindLid(false));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return changes > 1; }));
    EXPECT_EQ(sensor.closed(), false);
}
