/*
 * Tests what start() does when the lid-closed switch is on and its setting was armed beforehand on
 * the setup screen. A test arms a model, changes what the fake lid, power or assertion source
 * reports, calls start() and then reads the phase, flags, alerts and history. An administrator
 * prompt stays open until the test answers it with completeStart, so the waiting state can be
 * checked in between. The fakes belong to the fixture and outlive a single model, which is why
 * loops clear recorded calls or put readings back between rounds.
 */
#include "model/L.h"
#include "model/PresetStore.h"
#include "support/AppModelHarness.h"

#include <QFileInfo>

namespace {

// Starts with the lid-closed mode wanted: the setup switch on and, unless told otherwise, armed.
class AppModelLidStartTest : public AppModelHarness {
protected:
    // Switching the guard on opens a prompt, and answering it here leaves the model on the setup
    // screen with one start recorded in the fake. Tests that expect a second prompt therefore have
    // to change m_lid.disabled after this call.
    AppModel& armedModel(const QString& choice = QStringLiteral("2"))
    {
        AppModel& m = makeModel();
        m.setChoice(choice);
        m.setLidGuard(true);
        m_lid.completeStart(AdminResult::ok());
        return m;
    }

    const QString password = L(QStringLiteral("管理者のパスワードを待っています…"));
};

} // namespace

TEST_F(AppModelLidStartTest, ArmedSettingStillInForceBeginsAtOnce)
{
    // An empty reading is treated like true: only a definite false makes start() ask for rights
    // again.
    for (const std::optional<bool> disabled : {std::optional(true), std::optional<bool>()}) {
        m_lid.startPids.clear();
        AppModel& m = armedModel();
        m_lid.disabled = disabled;

        m.start();

        EXPECT_EQ(m.phase(), Phase::running);
        EXPECT_TRUE(m.lidActiveThisRun());
        EXPECT_TRUE(m.lidOnNow());
        EXPECT_TRUE(m.lastRunSpec()->lid);
        EXPECT_TRUE(m.history().first().spec.lid);
        EXPECT_EQ(m_lid.startPids, QList<qint32>{lidPid}); // only the arming asked for rights
    }
}

TEST_F(AppModelLidStartTest, SettingPutBackMeanwhileAsksAgainAndResolvesAfterThePrompt)
{
    // This run ends at a clock time, so its length depends on the moment it really begins.
    AppModel& m = armedModel(QStringLiteral("t"));
    m.setUntilTime(at(13, 0));
    m_lid.disabled = false;

    m.start();

    EXPECT_EQ(m.busyMessage(), password);
    EXPECT_EQ(m.phase(), Phase::setup);
    ASSERT_EQ(m_lid.pendingStarts.size(), 1u);

    m_time = at(12, 20); // the prompt took a while
    m_lid.completeStart(AdminResult::ok());

    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.startDate(), at(12, 20));
    EXPECT_EQ(m.endDate(), at(13, 0));
    // The end is worked out when the prompt is answered: 13:00 minus 12:20 is 40 minutes, or 2400
    // seconds.
    EXPECT_EQ(m.total(), 2400);
    EXPECT_EQ(m.runLabel(), QStringLiteral("13:00 まで（40分）"));
    EXPECT_TRUE(m.lidActiveThisRun());
}

TEST_F(AppModelLidStartTest, FingerprintConfirmationNamesItselfWhileWaiting)
{
    m_touchID.enabled = true;
    m_touchID.available = TouchIDSudo::Availability::available();
    AppModel& m = makeModel();

    m.setLidGuard(true);

    EXPECT_EQ(m.busyMessage(), L(QStringLiteral("Touch ID の確認を待っています…")));
    // The literal pins down the text that L returns, which the comparison above cannot do because
    // both of its sides could change together.
    EXPECT_EQ(m.busyMessage(), QStringLiteral("指紋認証の確認を待っています…"));
}

TEST_F(AppModelLidStartTest, CancelledPromptLeavesSetupWithTheSwitchOn)
{
    AppModel& m = armedModel();
    m_lid.disabled = false;
    m.start();

    m_lid.completeStart(AdminResult::cancelled());

    EXPECT_EQ(m.phase(), Phase::setup);
    EXPECT_FALSE(m.isBusy());
    EXPECT_TRUE(m.lidGuard());
    EXPECT_TRUE(m_alerts.asked.isEmpty());
    EXPECT_TRUE(m_assertions.held.isEmpty());
    // History is written for a run that began, so a cancelled start must not even create the file.
    EXPECT_FALSE(QFileInfo::exists(PresetStore::historyFile()));
}

TEST_F(AppModelLidStartTest, FailedPromptAsksWhetherToGoOnWithout)
{
    for (const bool goOn : {false, true}) {
        AppModel& m = armedModel();
        m_lid.disabled = false;
        m_alerts.asked.clear();
        m_alerts.answers = {goOn};
        m.start();

        m_lid.completeStart(AdminResult::failed(QStringLiteral("pkexec: 認証に失敗しました")));

        ASSERT_EQ(m_alerts.asked.size(), 1);
        EXPECT_EQ(m_alerts.asked[0].kind, QStringLiteral("continueWithoutLid"));
        EXPECT_EQ(m_alerts.asked[0].first, QStringLiteral("pkexec: 認証に失敗しました"));
        EXPECT_EQ(m_alerts.asked[0].second, QStringLiteral("<none>"));
        EXPECT_EQ(m.phase(), goOn ? Phase::running : Phase::setup);
        // Going on without the mode turns the switch off, while declining keeps it on so the user
        // can try again.
        EXPECT_EQ(m.lidGuard(), !goOn);
        EXPECT_FALSE(m.lidActiveThisRun());
        if (goOn) {
            EXPECT_FALSE(m.history().first().spec.lid);
        }
    }
}

TEST_F(AppModelLidStartTest, LowBatteryAsksWhetherToGoOnWithout)
{
    for (const bool goOn : {false, true}) {
        AppModel& m = armedModel();
        m_lid.disabled = false;
        // Set after arming, because the setup switch itself refuses at 10 percent on battery.
        m_power.setSnapshot(onBattery(10));
        m_alerts.asked.clear();
        m_alerts.answers = {goOn};

        m.start();

        ASSERT_EQ(m_alerts.asked.size(), 1);
        EXPECT_EQ(m_alerts.asked[0].kind, QStringLiteral("continueWithoutLid"));
        EXPECT_EQ(m_alerts.asked[0].first, QString());
        EXPECT_EQ(m_alerts.asked[0].second, SystemWatch::lidBlockedMessage());
        // The battery is checked before rights are asked for, so no prompt is opened that could
        // not be used.
        EXPECT_EQ(m_lid.pendingStarts.size(), 0u);
        EXPECT_EQ(m.phase(), goOn ? Phase::running : Phase::setup);
        EXPECT_EQ(m.lidGuard(), !goOn);
        // Without the adapter the next round's armedModel() would be refused and have no prompt to
        // answer.
        m_power.setSnapshot(onAdapter(80));
    }
}

TEST_F(AppModelLidStartTest, RefusedAssertionsPutTheLidSettingBack)
{
    AppModel& m = armedModel();
    m_assertions.refusals.insert(AssertionType::preventUserIdleSystemSleep, -1);

    m.start();

    EXPECT_EQ(m.phase(), Phase::setup);
    // Arming already changed the setting, so a run that cannot begin has to release it again.
    EXPECT_EQ(m_lid.releases, QList<bool>{false});
    ASSERT_EQ(m_alerts.asked.size(), 1);
    EXPECT_EQ(m_alerts.asked[0].first, QStringLiteral("始められませんでした"));
    EXPECT_FALSE(m.lidGuardStarted());
}

TEST_F(AppModelLidStartTest, PromptAnsweredAfterTheModelIsGoneIsIgnored)
{
    AppModel& m = armedModel();
    m_lid.disabled = false;
    m.start();
    destroyModel();

    // The fake still holds the completion after the model is destroyed; calling it must neither
    // touch the model nor begin a run.
    m_lid.completeStart(AdminResult::ok());

    EXPECT_TRUE(m_assertions.held.isEmpty());
}
