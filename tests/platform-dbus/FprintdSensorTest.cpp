// fprintd's answers against the fake desktop's fprintd mock.
#include "platform/FprintdSensor.h"
#include "fake-desktop/FakeDesktop.h"

#include <gtest/gtest.h>

using namespace FakeDesktop;
using State = FingerprintSensor::State;

namespace {

const QString fprint = QStringLiteral("net.reactivated.Fprint");
const QString manager = QStringLiteral("/net/reactivated/Fprint/Manager");

// Changes what the mock will answer. True means that the mock took the change, so a caller can
// stop before it checks the sensor against an old state.
bool control(const char* method, const QVariant& value)
{
    return mockCall(Bus::system, fprint, manager, QLatin1String(method), {value}).type() == QDBusMessage::ReplyMessage;
}

} // namespace

TEST(FprintdSensor, ReaderAndEnrolledFingersDecide)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    // One sensor serves all the steps, so each state has to follow the mock's present answer and
    // not an earlier one.
    FprintdSensor sensor(connection(Bus::system));
    EXPECT_EQ(sensor.state(), State::ready);

    ASSERT_TRUE(control("SetEnrolledFingers", QStringList{}));
    EXPECT_EQ(sensor.state(), State::noFingers);

    // A finger is enrolled again so that the failure can come only from the listing error.
    ASSERT_TRUE(control("SetEnrolledFingers", QStringList{QStringLiteral("left-thumb")}));
    ASSERT_TRUE(control("SetListError", QStringLiteral("net.reactivated.Fprint.Error.PermissionDenied")));
    EXPECT_EQ(sensor.state(), State::failed);

    // The listing error is still set, but a missing reader is found first and decides.
    ASSERT_TRUE(control("SetDevicePresent", false));
    EXPECT_EQ(sensor.state(), State::noReader);

    ASSERT_TRUE(stopService(Bus::system, fprint));
    EXPECT_EQ(sensor.state(), State::noReader);
}

TEST(FprintdSensor, NoBusMeansNoReader)
{
    // No connection was ever opened under this name, so the sensor gets a disconnected bus.
    EXPECT_EQ(FprintdSensor(QDBusConnection(QStringLiteral("tavrel-no-bus"))).state(), State::noReader);
}
