#include "engine/LidClosedMode.h"
#include "model/L.h"
#include "model/Settings.h"
#include "services/SystemWatch.h"
#include "support/FakePowerSource.h"
#include "support/FakeRunServices.h"
#include "support/FakeScreenSource.h"
#include "support/TestEnv.h"

#include <QSignalSpy>

#include <memory>

namespace {

// The lid-closed mode on its own: the run is a phase the test sets and continuations it records.
class LidClosedModeTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        setPower(QStringLiteral("AC Power"), 80);
        m_watch = std::make_unique<SystemWatch>(m_power, m_screens, [] { return false; });
        makeMode();
    }

    void makeMode()
    {
        m_mode = std::make_unique<LidClosedMode>(
            LidClosedMode::Services{&m_lid, &m_alerts, m_watch.get(), &m_notices, pid},
            LidClosedMode::Hooks{[this] { return m_phase; }, [] { return false; }, [this] { ++m_told; }});
    }

    void TearDown() override
    {
        m_mode.reset();
        m_watch.reset();
        TempHomeTest::TearDown();
    }

    void setPower(const QString& source, qint64 percent)
    {
        m_power.setSnapshot({source, {FakePowerSource::battery(percent, 100)}});
    }

    // A continuation that records the runs it begins.
    LidClosedMode::Begin recorder(QList<bool>& begun)
    {
        return [&begun](bool lid) { begun << lid; };
    }

    // A run holding the setting, as the run controller begins it.
    LidClosedMode& running()
    {
        m_phase = Phase::running;
        m_mode->beginRun(true);
        return *m_mode;
    }

    static constexpr qint32 pid = 4242;
    const QString restoring = L(QStringLiteral("閉じたときの設定を元に戻しています…"));
    const QString rights = L(QStringLiteral("管理者のパスワードを待っています…"));

    FakePowerSource m_power;
    FakeScreenSource m_screens;
    std::unique_ptr<SystemWatch> m_watch;
    FakeLidControl m_lid;
    FakeRunAlerts m_alerts;
    FakeRunNotices m_notices;
    Phase m_phase = Phase::setup;
    int m_told = 0;
    std::unique_ptr<LidClosedMode> m_mode;
};

TEST_F(LidClosedModeTest, ArmingCancelledTurnsTheSwitchBackAndDisarmingPutsTheSettingBack)
{
    LidClosedMode& mode = *m_mode;
    QSignalSpy guard(&mode, &LidClosedMode::guardChanged);
    QSignalSpy busy(&mode, &LidClosedMode::busyTextChanged);

    mode.setGuard(true);
    EXPECT_TRUE(mode.guard());
    EXPECT_EQ(mode.busyText(), rights);
    EXPECT_EQ(m_lid.startPids, QList<qint32>{pid});
    mode.setGuard(false); // refused while the prompt is open
    m_lid.completeStart(AdminResult::cancelled());
    EXPECT_FALSE(mode.guard());
    EXPECT_FALSE(mode.isArmed());
    EXPECT_FALSE(mode.isBusy());
    EXPECT_EQ(guard.count(), 2);
    EXPECT_EQ(busy.count(), 2);

    mode.setGuard(true);
    m_lid.completeStart(AdminResult::ok());
    EXPECT_TRUE(mode.isArmed());
    EXPECT_TRUE(mode.isHeld());
    EXPECT_FALSE(mode.isOn()); // no run holds it yet
    mode.setGuard(false);
    EXPECT_FALSE(mode.isHeld());
    EXPECT_EQ(m_lid.releases, QList<bool>{false});
    EXPECT_EQ(m_told, 0); // nothing of a run to redraw
}

TEST_F(LidClosedModeTest, StartBeginsAtOnceWithAnArmedSettingStillInForceElseAfterThePrompt)
{
    struct Case {
        bool armed;
        std::optional<bool> disabledNow;
        bool prompts;
    };
    const Case cases[] = {{true, true, false}, {true, std::nullopt, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        m_lid = FakeLidControl();
        makeMode();
        LidClosedMode& mode = *m_mode;
        if (c.armed) {
            mode.setGuard(true);
            m_lid.completeStart(AdminResult::ok());
        } else {
            mode.setGuardValue(true);
        }
        m_lid.disabled = c.disabledNow;
        QList<bool> now;
        QList<bool> afterPrompt;
        mode.startRun(recorder(now), recorder(afterPrompt));
        EXPECT_FALSE(mode.isArmed());
        if (!c.prompts) {
            EXPECT_EQ(now, QList<bool>{true});
            EXPECT_FALSE(mode.isBusy());
            continue;
        }
        EXPECT_TRUE(now.isEmpty());
        EXPECT_EQ(mode.busyText(), rights);
        m_lid.completeStart(AdminResult::ok());
        EXPECT_EQ(afterPrompt, QList<bool>{true});
        EXPECT_FALSE(mode.isBusy());
    }
}

// Someone else put the setting back; the user switches it on again, but the run ends first and the
// restore after it overtakes the prompt. Its late answer leaves the restore's busy text alone and
// does not put back what the restore is already putting back.
TEST_F(LidClosedModeTest, AnEarlierStepOvertakenByTheRestoreChangesNothing)
{
    LidClosedMode& mode = running();
    m_lid.disabled = false;
    mode.checkSetting(Settings());
    ASSERT_TRUE(mode.releasedReason());
    mode.setWhileRunning(true);
    EXPECT_EQ(m_told, 1);

    m_phase = Phase::finished;
    ASSERT_TRUE(mode.endRun());
    int restored = 0;
    mode.restoreAfterRun([&] { ++restored; });
    m_lid.completeStart(AdminResult::ok());
    EXPECT_EQ(mode.busyText(), restoring);
    EXPECT_EQ(m_lid.releases.size(), 1);
    EXPECT_EQ(m_told, 1);

    m_lid.completeRelease(true);
    EXPECT_EQ(mode.restore(), LidRestore::restored);
    EXPECT_EQ(restored, 1);
    EXPECT_FALSE(mode.isBusy());
}

TEST_F(LidClosedModeTest, PutBackByOthersGivesAReasonAndReleasingClearsItEvenUnverified)
{
    LidClosedMode& mode = running();
    QSignalSpy reason(&mode, &LidClosedMode::releasedReasonChanged);
    Settings settings;
    settings.macEvents = {NotifyEvent::waiting};
    mode.checkSetting(settings); // still in force
    m_lid.disabled = std::nullopt;
    mode.checkSetting(settings); // cannot be told
    EXPECT_TRUE(mode.isOn());

    setPower(QStringLiteral("Battery Power"), 9);
    m_lid.disabled = false;
    mode.checkSetting(settings);
    mode.checkSetting(settings); // told once
    EXPECT_EQ(mode.releasedReason(), L(QStringLiteral("バッテリー残量 %@% のため"), QStringLiteral("9")));
    EXPECT_FALSE(mode.isOn());
    EXPECT_TRUE(mode.isHeld());
    EXPECT_EQ(reason.count(), 1);
    EXPECT_EQ(m_notices.mac.size(), 1);

    mode.setWhileRunning(true); // refused at the battery floor
    EXPECT_TRUE(m_lid.pendingStarts.empty());

    setPower(QStringLiteral("AC Power"), 80);
    m_lid.disabled = true;
    mode.setWhileRunning(true);
    m_lid.completeStart(AdminResult::ok());
    EXPECT_TRUE(mode.isOn());
    EXPECT_FALSE(mode.releasedReason());

    mode.setWhileRunning(false);
    EXPECT_EQ(mode.busyText(), restoring);
    m_lid.completeRelease(false);
    EXPECT_FALSE(mode.activeThisRun());
    EXPECT_FALSE(mode.isHeld());
    ASSERT_EQ(m_alerts.asked.size(), 1);
    EXPECT_EQ(m_alerts.asked[0].kind, QStringLiteral("info"));
    EXPECT_EQ(m_told, 4); // the prompt opened and closed, the release began and ended
}

// A restore that fails is shown as failed; one of an earlier run, answered after a later run ended,
// changes nothing.
TEST_F(LidClosedModeTest, RestoreAfterRunFailsOrIsOutdated)
{
    LidClosedMode& mode = running();
    QSignalSpy restore(&mode, &LidClosedMode::restoreChanged);
    m_phase = Phase::finished;
    ASSERT_TRUE(mode.endRun());
    int restored = 0;
    mode.restoreAfterRun([&] { ++restored; });
    EXPECT_EQ(mode.restore(), LidRestore::restoring);

    running();
    m_phase = Phase::finished;
    ASSERT_TRUE(mode.endRun());
    mode.restoreAfterRun([&] { restored += 10; });
    m_lid.completeRelease(true); // the first run's
    EXPECT_EQ(mode.restore(), LidRestore::restoring);
    EXPECT_EQ(mode.busyText(), restoring);
    EXPECT_EQ(restored, 0);

    m_lid.completeRelease(false);
    EXPECT_EQ(mode.restore(), LidRestore::failed);
    EXPECT_EQ(restored, 10);
    EXPECT_FALSE(mode.isBusy());
    EXPECT_EQ(restore.count(), 2); // restoring, failed

    mode.resetForSetup();
    EXPECT_EQ(mode.restore(), LidRestore::notUsed);
    m_phase = Phase::running;
    mode.beginRun(false);
    m_phase = Phase::finished;
    EXPECT_FALSE(mode.endRun()); // a run without the setting has nothing to put back
    EXPECT_EQ(mode.restore(), LidRestore::notUsed);
}

TEST_F(LidClosedModeTest, LeftoverRestoreWaitsForWhatThisInstanceHolds)
{
    LidClosedMode& mode = *m_mode;
    mode.setGuard(true);
    mode.restoreLeftover(); // busy
    m_lid.completeStart(AdminResult::ok());
    mode.restoreLeftover(); // armed
    EXPECT_TRUE(m_lid.pendingRestores.empty());

    bool done = false;
    mode.releaseArmed([&] { done = true; });
    EXPECT_EQ(mode.busyText(), restoring);
    m_lid.completeRelease(true);
    EXPECT_TRUE(done);
    EXPECT_FALSE(mode.isBusy());

    mode.restoreLeftover();
    EXPECT_EQ(mode.busyText(), restoring);
    ASSERT_EQ(m_lid.pendingRestores.size(), 1u);
    m_lid.pendingRestores.front()(AdminResult::failed(QStringLiteral("no rights")));
    EXPECT_FALSE(mode.isBusy());
    ASSERT_EQ(m_alerts.asked.size(), 1);
    EXPECT_EQ(m_alerts.asked[0].first, L(QStringLiteral("戻せませんでした")));
    EXPECT_TRUE(m_alerts.asked[0].second.endsWith(QStringLiteral("no rights")));
}

} // namespace
