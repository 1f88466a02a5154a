#include "engine/FingerprintSetting.h"
#include "support/FakeRunServices.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <QThreadPool>

// The fingerprint setting on its own: no run controller, a scripted control.
class FingerprintSettingTest : public TempHomeTest {
protected:
    FakeTouchIDControl m_control;
};

TEST_F(FingerprintSettingTest, TheSheetOpensOnlyForAChangeAndConfirmingAsksTheSensorAfresh)
{
    FingerprintSetting setting(m_control);
    EXPECT_FALSE(setting.isEnabled());
    EXPECT_TRUE(setting.isBlocked());

    setting.request(false); // already off
    EXPECT_FALSE(setting.target());
    setting.request(true);
    EXPECT_EQ(setting.target(), std::optional(true));
    setting.cancel();
    EXPECT_FALSE(setting.target());

    m_control.enabled = true;
    m_control.available = TouchIDSudo::Availability::available();
    EXPECT_FALSE(setting.confirms()); // still published as off
    setting.refresh();
    EXPECT_TRUE(setting.isEnabled());
    EXPECT_FALSE(setting.isBlocked());
    EXPECT_TRUE(setting.confirms());
    m_control.available = TouchIDSudo::Availability::unavailable(QStringLiteral("no sensor"));
    EXPECT_FALSE(setting.confirms()); // the sensor went away since the last refresh
}

TEST_F(FingerprintSettingTest, AWriteRunsOnceAndEachValueChangesOnce)
{
    FingerprintSetting setting(m_control);
    QSignalSpy enabled(&setting, &FingerprintSetting::enabledChanged);
    QSignalSpy target(&setting, &FingerprintSetting::targetChanged);
    QSignalSpy working(&setting, &FingerprintSetting::workingChanged);
    setting.request(true);
    setting.apply(QString()); // no password: nothing
    EXPECT_FALSE(setting.isWorking());

    m_control.enabled = true; // what the write leaves in the file
    setting.apply(QStringLiteral("secret"));
    EXPECT_TRUE(setting.isWorking());
    setting.apply(QStringLiteral("again"));
    setting.cancel(); // refused while writing
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !setting.isWorking(); }));

    EXPECT_EQ(m_control.applied, (QList<std::pair<bool, QString>>{{true, QStringLiteral("secret")}}));
    EXPECT_TRUE(setting.isEnabled());
    EXPECT_FALSE(setting.target()); // the sheet closed
    EXPECT_FALSE(setting.error());
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(target.count(), 2); // opened, closed
    EXPECT_EQ(working.count(), 2);
}
