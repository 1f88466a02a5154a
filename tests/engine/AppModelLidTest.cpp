/*
 * Covers switching the lid-closed mode on and off before and during a run, restoring a left-over
 * setting, and changing the fingerprint setting. Lid requests are queued in the fake and answered
 * by hand through completeStart, completeRelease or a stored completion, so a test chooses the
 * order in which answers and other events such as the end of a run arrive. Fingerprint writes
 * instead run on a worker thread and need the event loop to deliver their result. Table-driven
 * tests share the fixture's fakes between rounds and reset what the previous round left behind.
 */
#include "model/L.h"
#include "support/AppModelHarness.h"

#include <QSignalSpy>
#include <QThreadPool>

namespace {

// The lid-closed switches of the setup and running screens, the left-over restore and the
// fingerprint sheet, with every administrator step answered by the test.
class AppModelLidTest : public AppModelHarness {
protected:
    AppModel& runningModel()
    {
        AppModel& m = makeModel();
        m.start();
        // An ASSERT_ macro returns without a value, so a helper that returns a reference can only
        // use EXPECT_.
        EXPECT_EQ(m.phase(), Phase::running);
        return m;
    }

    // The prompt is answered before start(), so the run begins with the mode in force and no
    // further prompt is pending. The arming leaves one entry in startPids.
    AppModel& runningWithLid()
    {
        AppModel& m = makeModel();
        m.setLidGuard(true);
        m_lid.completeStart(AdminResult::ok());
        m.start();
        EXPECT_TRUE(m.lidOnNow());
        return m;
    }

    // The run loop notices that the setting was switched back behind the run's back.
    void putBackBySomeoneElse(AppModel& m)
    {
        // The model is not told about this change; it finds out when its timers fire and it reads
        // the setting again.
        m_lid.disabled = false;
        // The limit of ten rounds turns a loss that is never noticed into a failed assertion
        // instead of an endless loop.
        for (int i = 0; i < 10 && !m.lidReleasedReason(); ++i)
            m_timers.fireAll();
        // A fatal assertion leaves only this helper, so the calling test carries on after a
        // failure here.
        ASSERT_TRUE(m.lidReleasedReason());
    }

    const QString password = L(QStringLiteral("管理者のパスワードを待っています…"));
    const QString restoring = L(QStringLiteral("閉じたときの設定を元に戻しています…"));
    const QString notChanged = L(QStringLiteral("閉じたときの設定を変えられませんでした"));
};

} // namespace

TEST_F(AppModelLidTest, SetupSwitchAsksForRightsOnlyAboveTheBatteryFloor)
{
    struct Case {
        PowerSnapshot power;
        bool asks;
    };
    // On battery 10 percent is refused and 11 is accepted. On the adapter the level does not
    // count, so even 5 percent asks.
    const Case cases[] = {{onBattery(10), false}, {onBattery(11), true}, {onAdapter(5), true}};
    for (const Case& c : cases) {
        m_power.setSnapshot(c.power);
        m_lid.startPids.clear();
        AppModel& m = makeModel();

        m.setLidGuard(true);

        // The switch already shows on while the prompt is open; the answer decides whether it
        // stays on.
        EXPECT_EQ(m.lidGuard(), c.asks);
        EXPECT_EQ(m.busyMessage(), c.asks ? std::optional(password) : std::nullopt);
        EXPECT_EQ(m_lid.startPids, c.asks ? QList<qint32>{lidPid} : QList<qint32>{});
        // The prompt is left unanswered on purpose, and dropping it keeps an old completion out of
        // the next round.
        m_lid.pendingStarts.clear();
    }
}

TEST_F(AppModelLidTest, SetupSwitchOutcomes)
{
    struct Case {
        AdminResult result;
        bool armed;
        int alerts;
    };
    // Cancelling is the user's own choice and stays silent, while a failure raises an alert
    // carrying the error text.
    const Case cases[] = {
        {AdminResult::ok(), true, 0},
        {AdminResult::cancelled(), false, 0},
        {AdminResult::failed(QStringLiteral("pkexec: 認証に失敗しました")), false, 1},
    };
    for (const Case& c : cases) {
        m_alerts.asked.clear();
        AppModel& m = makeModel();
        m.setLidGuard(true);

        m_lid.completeStart(c.result);

        EXPECT_FALSE(m.isBusy());
        EXPECT_EQ(m.lidGuard(), c.armed);
        EXPECT_EQ(m.lidGuardStarted(), c.armed);
        EXPECT_FALSE(m.lidOnNow()); // armed is not yet in force for a run
        ASSERT_EQ(m_alerts.asked.size(), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(m_alerts.asked[0].first, notChanged);
            EXPECT_EQ(m_alerts.asked[0].second, c.result.text);
        }
    }
}

TEST_F(AppModelLidTest, DisarmingOnSetupPutsTheSettingBackAndOnlyLogsAnUnverifiedRelease)
{
    AppModel& m = makeModel();
    m.setLidGuard(true);
    m_lid.completeStart(AdminResult::ok());

    m.setLidGuard(false);

    // The flags and the busy state clear as soon as the release is requested, before it has
    // reported back. The answer that follows can therefore only be logged.
    EXPECT_FALSE(m.lidGuard());
    EXPECT_FALSE(m.lidGuardStarted());
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(m_lid.releases, QList<bool>{false});
    m_lid.completeRelease(false);
    EXPECT_TRUE(m_alerts.asked.isEmpty());
    EXPECT_TRUE(TestEnv::logLines().contains(
        QStringLiteral("Tavrel: 始める前にオフにしたふたの設定が、元に戻ったか確かめられませんでした")));
}

TEST_F(AppModelLidTest, PendingPromptRefusesOtherSwitchesAndTheFingerprintSheet)
{
    AppModel& m = makeModel();
    m.setLidGuard(true);

    // The prompt from the line above is still open, and while it is, these three calls are dropped
    // rather than queued.
    m.setLidGuard(false);
    m.restoreLeftoverLid();
    m.setTouchIDSudo(true);

    EXPECT_TRUE(m.lidGuard());
    EXPECT_EQ(m_lid.releases.size(), 0);
    EXPECT_TRUE(m_lid.pendingRestores.empty());
    // An empty target means that the sheet never opened.
    EXPECT_FALSE(m.touchIDTarget());
    EXPECT_EQ(m.busyMessage(), password);
}

TEST_F(AppModelLidTest, SwitchingOffDuringARunClearsTheFlagsEvenWhenUnverified)
{
    for (const bool verified : {true, false}) {
        m_alerts.asked.clear();
        AppModel& m = runningWithLid();
        const int ticks = m_ticks;

        m.setLidWhileRunning(true); // already in force: nothing
        EXPECT_FALSE(m.isBusy());
        m.setLidWhileRunning(false);

        EXPECT_EQ(m.busyMessage(), restoring);
        // The tick count rises once when the switch-off begins and once more when it is answered,
        // which makes two in all. The same pattern holds for switching on.
        EXPECT_EQ(m_ticks, ticks + 1);
        EXPECT_EQ(m_lid.releases.last(), false);
        m_lid.completeRelease(verified);

        EXPECT_FALSE(m.isBusy());
        // The flags clear even if the release could not be verified; the doubt is passed on to the
        // user in the alert instead.
        EXPECT_FALSE(m.lidOnNow());
        EXPECT_FALSE(m.lidGuardStarted());
        EXPECT_FALSE(m.lidActiveThisRun());
        EXPECT_EQ(m_ticks, ticks + 2);
        EXPECT_TRUE(m.lastRunSpec()->lid); // the run was started with the mode
        ASSERT_EQ(m_alerts.asked.size(), verified ? 0 : 1);
        if (!verified) {
            EXPECT_EQ(m_alerts.asked[0].first, QStringLiteral("閉じたときの設定が元に戻ったか確認できませんでした"));
            EXPECT_EQ(
                m_alerts.asked[0].second,
                QStringLiteral("/var/lib/tavrel/pmset -g で SleepDisabled が 0 になっているかを確認してください。"));
        }
        // Ends the run so that the next round does not begin with this one still going.
        m.finish(FinishReason::user);
    }
}

TEST_F(AppModelLidTest, SwitchingOnDuringARunOutcomes)
{
    struct Case {
        AdminResult result;
        bool inForce;
        int alerts;
    };
    const Case cases[] = {
        {AdminResult::ok(), true, 0},
        {AdminResult::cancelled(), false, 0},
        {AdminResult::failed(QStringLiteral("pkexec: 認証に失敗しました")), false, 1},
    };
    for (const Case& c : cases) {
        m_alerts.asked.clear();
        AppModel& m = runningModel();
        const int ticks = m_ticks;

        m.setLidWhileRunning(false); // not in force: nothing
        EXPECT_FALSE(m.isBusy());
        m.setLidWhileRunning(true);

        EXPECT_EQ(m.busyMessage(), password);
        EXPECT_EQ(m_ticks, ticks + 1);
        // Until this answer the mode is only requested; a cancelled or failed prompt leaves the
        // run going without it.
        m_lid.completeStart(c.result);

        EXPECT_FALSE(m.isBusy());
        EXPECT_EQ(m.lidOnNow(), c.inForce);
        EXPECT_EQ(m.lidActiveThisRun(), c.inForce);
        EXPECT_EQ(m_ticks, ticks + 2);
        EXPECT_FALSE(m.lastRunSpec()->lid); // neither the run spec nor the history changes
        EXPECT_FALSE(m.history().first().spec.lid);
        ASSERT_EQ(m_alerts.asked.size(), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(m_alerts.asked[0].first, notChanged);
            EXPECT_EQ(m_alerts.asked[0].second, c.result.text);
        }
        m.finish(FinishReason::user);
        // With the mode in force, finish() starts a restore, and its release has to be answered
        // before the next round.
        if (c.inForce)
            m_lid.completeRelease(true);
    }
}

TEST_F(AppModelLidTest, SwitchingOnDuringARunIsRefusedAtTheBatteryFloor)
{
    AppModel& m = runningModel();
    // The floor is checked at the moment of switching, so a run that is already going does not get
    // round it.
    m_power.setSnapshot(onBattery(10));

    m.setLidWhileRunning(true);

    EXPECT_FALSE(m.isBusy());
    EXPECT_TRUE(m_lid.startPids.isEmpty());
}

TEST_F(AppModelLidTest, RunEndingBeforeThePromptIsAnsweredPutsTheSettingBackAtOnce)
{
    AppModel& m = runningModel();
    m.setLidWhileRunning(true);
    // The run ends while the prompt is still open, so a later yes changes a setting that no run
    // needs any more.
    m.finish(FinishReason::timeup);
    ASSERT_EQ(m.phase(), Phase::finished);
    const int ticks = m_ticks;

    m_lid.completeStart(AdminResult::ok());

    EXPECT_EQ(m_lid.releases, QList<bool>{false});
    // Nothing waits for this release: the model is free again although completeRelease is never
    // called.
    EXPECT_FALSE(m.isBusy());
    EXPECT_FALSE(m.lidGuardStarted());
    // The finished screen has nothing to update, so the late answer must not add a tick.
    EXPECT_EQ(m_ticks, ticks);
}

TEST_F(AppModelLidTest, SettingPutBackBySomeoneElseCanBeSwitchedOnAgain)
{
    AppModel& m = runningWithLid();
    putBackBySomeoneElse(m);

    EXPECT_FALSE(m.lidOnNow());
    // Losing the setting clears only lidOnNow(). The other two flags stay, recording that this
    // instance armed the guard and that the run used it.
    EXPECT_TRUE(m.lidGuardStarted());
    EXPECT_TRUE(m.lidActiveThisRun());
    // The mode is no longer in force, so there is nothing to switch off and no release is started.
    m.setLidWhileRunning(false);
    EXPECT_FALSE(m.isBusy());

    m.setLidWhileRunning(true);
    // One prompt comes from arming before the run and the other from switching on again.
    EXPECT_EQ(m_lid.startPids, (QList<qint32>{lidPid, lidPid}));
    // The fake's reading was forced to false earlier, so it is set back by hand to match the
    // rights about to be granted.
    m_lid.disabled = true;
    m_lid.completeStart(AdminResult::ok());

    EXPECT_TRUE(m.lidOnNow());
    EXPECT_FALSE(m.lidReleasedReason());
}

// The restore after the run owns the busy text; the earlier prompt's answer must not clear it, and
// the setting that prompt switched off again goes back once nothing else is under way.
TEST_F(AppModelLidTest, PromptAnsweredAfterTheRunsRestoreBeganIsOvertaken)
{
    AppModel& m = runningWithLid();
    putBackBySomeoneElse(m);
    m.setLidWhileRunning(true);
    m.finish(FinishReason::user);
    // Ending the run starts the restore without waiting for the open prompt, and the busy text
    // moves from the password to the restore.
    ASSERT_EQ(m.busyMessage(), restoring);
    ASSERT_EQ(m_lid.releases.size(), 1);

    m_lid.completeStart(AdminResult::ok());
    EXPECT_EQ(m.busyMessage(), restoring);
    EXPECT_EQ(m.lidRestore(), LidRestore::restoring);
    EXPECT_EQ(m_lid.releases.size(), 1); // the restore's own release is still under way

    // Only the restore's own answer ends the busy state and marks the setting as restored.
    m_lid.completeRelease(true);
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(m.lidRestore(), LidRestore::restored);
    EXPECT_FALSE(m.lidOnNow());
}

TEST_F(AppModelLidTest, OvertakenPromptAnsweredLastPutsItsSettingBack)
{
    AppModel& m = runningWithLid();
    putBackBySomeoneElse(m);
    m.setLidWhileRunning(true);
    m.finish(FinishReason::user);
    // Here the answers come in the opposite order: the restore completes first, with the prompt
    // still open.
    m_lid.completeRelease(true);
    ASSERT_FALSE(m.isBusy());

    m_lid.completeStart(AdminResult::ok());

    // The first release belongs to the restore after the run. The second undoes what the late
    // prompt switched on, and it leaves the finished restore's status as it was.
    EXPECT_EQ(m_lid.releases, (QList<bool>{false, false}));
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(m.lidRestore(), LidRestore::restored);
    EXPECT_FALSE(m.lidGuardStarted());
}

TEST_F(AppModelLidTest, LeftoverRestoreOutcomes)
{
    struct Case {
        AdminResult result;
        QStringList alert; // title, text; empty: none
    };
    const Case cases[] = {
        {AdminResult::ok(),
         {QStringLiteral("元に戻しました"), QStringLiteral("ノートパソコンを閉じるとスリープする状態に戻りました。")}},
        {AdminResult::cancelled(), {}},
        {AdminResult::failed(QStringLiteral("認証できませんでした")),
         {QStringLiteral("戻せませんでした"),
          QStringLiteral("あとでターミナルで sudo /var/lib/tavrel/pmset -a disablesleep 0 を実行してください。\n\n"
                         "認証できませんでした")}},
    };
    for (const Case& c : cases) {
        m_alerts.asked.clear();
        AppModel& m = makeModel();

        m.restoreLeftoverLid();
        EXPECT_EQ(m.busyMessage(), restoring);
        ASSERT_EQ(m_lid.pendingRestores.size(), 1u);
        // The completion is taken out of the queue before it is called, so the queue no longer
        // holds it while the model reacts.
        auto completion = std::move(m_lid.pendingRestores.front());
        m_lid.pendingRestores.pop_front();
        completion(c.result);

        EXPECT_FALSE(m.isBusy());
        if (c.alert.isEmpty()) {
            // A cancelled restore closes quietly, with neither a success nor a failure message.
            EXPECT_TRUE(m_alerts.asked.isEmpty());
            continue;
        }
        ASSERT_EQ(m_alerts.asked.size(), 1);
        EXPECT_EQ(m_alerts.asked[0].first, c.alert[0]);
        EXPECT_EQ(m_alerts.asked[0].second, c.alert[1]);
    }
}

TEST_F(AppModelLidTest, LeftoverRestoreIsRefusedWhileThisInstanceHoldsTheSetting)
{
    AppModel& m = makeModel();
    m.setLidGuard(true);
    m_lid.completeStart(AdminResult::ok());
    m.restoreLeftoverLid(); // armed on the setup screen
    m.start();
    m.restoreLeftoverLid(); // in force for the run

    // A left-over restore would take away the setting this instance relies on, so neither call may
    // reach the fake.
    EXPECT_TRUE(m_lid.pendingRestores.empty());
    EXPECT_TRUE(m.lidOnNow());
    EXPECT_FALSE(m.isBusy());
}

TEST_F(AppModelLidTest, FingerprintSheetOpensOnlyForAChangeAndCloses)
{
    AppModel& m = makeModel();

    m.setTouchIDSudo(false); // already off
    EXPECT_FALSE(m.touchIDTarget());

    // This only records the wanted value, which opens the sheet; nothing is written until
    // applyTouchIDSudo gets a password.
    m.setTouchIDSudo(true);
    EXPECT_EQ(m.touchIDTarget(), true);
    m.applyTouchIDSudo(QString()); // an empty password does nothing
    EXPECT_FALSE(m.touchIDWorking());
    EXPECT_TRUE(m_touchID.applied.isEmpty());

    // Cancelling clears the target, and without a target even a filled-in password starts no
    // write.
    m.cancelTouchIDSudo();
    EXPECT_FALSE(m.touchIDTarget());
    m.applyTouchIDSudo(QStringLiteral("secret")); // no sheet open
    EXPECT_FALSE(m.touchIDWorking());
}

TEST_F(AppModelLidTest, FingerprintWriteOutcomes)
{
    struct Case {
        AdminResult result;
        bool changes; // the file says enabled afterwards
        bool sheetCloses;
        std::optional<QString> error;
    };
    const QString file = m_touchID.pamFile;
    // A successful result is not enough: the setting is read again, and if it has not changed the
    // sheet stays open with an error naming the file. A cancelled write also keeps the sheet open,
    // but without an error.
    const Case cases[] = {
        {AdminResult::ok(), true, true, std::nullopt},
        {AdminResult::ok(), false, false,
         QStringLiteral("書き込みは終わりましたが、設定が変わっていません（") + file + QStringLiteral("）")},
        {AdminResult::failed(QStringLiteral("sudo: 3 回パスワードを間違えました")), false, false,
         QStringLiteral("sudo: 3 回パスワードを間違えました")},
        {AdminResult::cancelled(), false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Starts from off, because asking for a value that is already set would not open the
        // sheet.
        m_touchID.enabled = false;
        m_touchID.applied.clear();
        m_touchID.result = c.result;
        AppModel& m = makeModel();
        m.setTouchIDSudo(true);
        // Set only after the sheet is open, so that the model meets the new value when it reads
        // the setting after the write.
        m_touchID.enabled = c.changes; // what the write leaves in the file

        m.applyTouchIDSudo(QStringLiteral("secret"));
        EXPECT_TRUE(m.touchIDWorking());
        m.cancelTouchIDSudo(); // refused while writing
        m.applyTouchIDSudo(QStringLiteral("again"));
        // The write finishes on another thread, so the test has to keep waiting until its result
        // has reached the model.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return !m.touchIDWorking(); }));

        // A single entry with the first password shows that the second apply was dropped while the
        // first was working.
        EXPECT_EQ(m_touchID.applied, (QList<std::pair<bool, QString>>{{true, QStringLiteral("secret")}}));
        EXPECT_EQ(m.touchIDSudo(), c.changes);
        EXPECT_EQ(m.touchIDTarget().has_value(), !c.sheetCloses);
        EXPECT_EQ(m.touchIDError(), c.error);
    }
}

TEST_F(AppModelLidTest, FingerprintResultAfterTheModelIsGoneIsIgnored)
{
    AppModel& m = makeModel();
    m.setTouchIDSudo(true);
    m.applyTouchIDSudo(QStringLiteral("secret"));
    destroyModel();

    // The order matters: the worker has to finish first, so that processEvents can then deliver
    // any result it queued for the destroyed model.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    // Destroying the model does not call back the write, which still ran once; only its result is
    // dropped.
    EXPECT_EQ(m_touchID.applied.size(), 1);
}

TEST_F(AppModelLidTest, RefreshAssignsOnlyWhatChanged)
{
    AppModel& m = makeModel();
    // The spies are attached after construction, so they count only what the refresh calls emit.
    QSignalSpy sudo(&m, &AppModel::touchIDSudoChanged);
    QSignalSpy availability(&m, &AppModel::touchIDAvailabilityChanged);
    EXPECT_TRUE(m.touchIDBlocked());

    // The fake still reports what the model already holds, so neither signal may fire.
    m.refreshTouchIDSudo();
    EXPECT_EQ(sudo.count(), 0);
    EXPECT_EQ(availability.count(), 0);

    m_touchID.enabled = true;
    m_touchID.available = TouchIDSudo::Availability::lidClosed();
    m.refreshTouchIDSudo();

    EXPECT_TRUE(m.touchIDSudo());
    EXPECT_EQ(sudo.count(), 1);
    EXPECT_EQ(availability.count(), 1);
    // A closed lid keeps the reader from being used for now, but it does not count as blocked.
    EXPECT_FALSE(m.touchIDBlocked());
    EXPECT_FALSE(m.confirmsWithTouchID()); // a closed lid cannot be touched
}
