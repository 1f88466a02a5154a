// The system's objects as the shell makes them: each once, and each given the others it works with.
// The platform's objects are fakes put in before the first object is made.
#include "shell/SystemObjects.h"

#include "engine/LidControl.h"
#include "engine/TouchIDControl.h"
#include "model/Settings.h"
#include "platform/Notifications.h"
#include "services/InfoWatch.h"
#include "services/LidThermalLog.h"
#include "services/Notifier.h"
#include "services/ThermalWatch.h"
#include "services/TouchIDSudo.h"
#include "support/FakeFingerprintSensor.h"
#include "support/FakeLidSensor.h"
#include "support/FakePowerSource.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Counts the settings windows it is asked to open.
class CountingNotifications : public Notifications {
public:
    void probe(std::function<void(const std::optional<QString>& error)>) override {}
    void notify(const Message&, std::function<void(const Sent&)> done) override { done(Sent{1, {}}); }
    bool openSettings() override
    {
        ++opened;
        return true;
    }
    int opened = 0;
};

// The platform's fakes, for the process: the objects made from them live as long.
struct Platform {
    FakeFingerprintSensor fingerprint;
    FakeLidSensor lid;
    FakePowerSource power;
    CountingNotifications server;
};

class SystemObjectsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        FingerprintSensor::setShared(&m_platform.fingerprint);
        LidSensor::setShared(&m_platform.lid);
        PowerSource::setShared(&m_platform.power);
        Notifications::setShared(&m_platform.server);
        SystemObjects::install();
    }
    void TearDown() override
    {
        FingerprintSensor::setShared(nullptr);
        LidSensor::setShared(nullptr);
        PowerSource::setShared(nullptr);
        Notifications::setShared(nullptr);
        TempHomeTest::TearDown();
    }

    Platform& m_platform = *[] {
        static Platform* const platform = new Platform;
        return platform;
    }();
};

TEST_F(SystemObjectsTest, TheRunControllersControlsShareTheOneFingerprintSwitch)
{
    SystemObjects::install(); // again is harmless
    TouchIDControl& control = TouchIDControl::system();
    EXPECT_EQ(&control, &TouchIDControl::system());
    EXPECT_EQ(&LidControl::system(), &LidControl::system());
    EXPECT_EQ(&SystemObjects::touchID(), &SystemObjects::touchID());
    EXPECT_EQ(control.file(), TouchIDSudo::Target::system().file);

    // The switch reads the platform's sensors it was given.
    m_platform.fingerprint.value = FingerprintSensor::State::ready;
    EXPECT_EQ(control.availability(), TouchIDSudo::Availability::available());
    m_platform.fingerprint.value = FingerprintSensor::State::noReader;
    m_platform.lid.value = true;
    EXPECT_EQ(control.availability(), TouchIDSudo::Availability::lidClosed());
    EXPECT_TRUE(SystemObjects::touchID().lidClosed());
}

TEST_F(SystemObjectsTest, TheClosedLogDrivesTheSharedWatchesAndTheNotifierItsServer)
{
    Settings settings;
    settings.infoOpenSeconds = 17;
    LidThermalLog::shared().apply(settings);
    EXPECT_EQ(ThermalWatch::shared().interval(), 17);
    EXPECT_EQ(InfoWatch::shared().interval(), 17);
    EXPECT_EQ(&Notifier::shared(), &Notifier::shared());
    Notifier::shared().openSettings();
    EXPECT_EQ(m_platform.server.opened, 1);
}

} // namespace
