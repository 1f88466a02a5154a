/*
 * Runs the whole model through the controls a user has during and after a run: pause, extend,
 * shorten, stop, cancel and quit. The tests move the model's time by ticking, and fakes record the
 * commands, notices and lid requests; a release of the lid setting stays pending until the test
 * answers it. Finishing a run releases what it held, puts the lid setting back if it was used, and
 * then starts the countdown to the end action. Quitting during the run, the restore or the
 * countdown drops that action and replies once nothing is left to put back.
 */
#include "RunHarness.h"

#include "model/PresetStore.h"
#include "model/TestHooks.h"
#include "services/LockFile.h"
#include "services/SampleStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Expected word for word while the lid setting is being put back, so a new wording in the model
// must be entered here too.
const QString restoring = QStringLiteral("閉じたときの設定を元に戻しています…");

class AppModelControlsTest : public RunHarness {
protected:
    static Settings endAction(ThenAction action)
    {
        Settings s;
        s.thenAction = action;
        return s;
    }
    qint64 lockEnd() const { return m_lock->read().value_or(LockInfo{}).endEpoch; }
    // What the end action ran: the pmset path and its argument, each command once.
    QList<QStringList> pmsetRuns(const QString& word) const { return {QStringList{TestHooks::pmsetPath(), word}}; }
    // Quit replies the test counts.
    std::function<void()> reply()
    {
        // Counts on the test object, not the model, so a reply that comes after the model is
        // destroyed can still be counted.
        return [this] { ++m_replies; };
    }
    int m_replies = 0;
};

} // namespace

TEST_F(AppModelControlsTest, PauseMovesTheEndByItsLengthAndKeepsTheRemainingTime)
{
    AppModel& m = startRun(QStringLiteral("1"));
    // The run goes from 12:00 to 12:30, so 20 minutes are left here. Ten minutes of pause move the
    // end to 12:40 and the total from 1800 to 2400.
    tickUntil(at(12, 10));
    const qint64 left = m.remaining();
    const int ticks = m_ticks;

    m.togglePause();
    EXPECT_TRUE(m.paused());
    EXPECT_EQ(m.pauseStarted(), at(12, 10));
    EXPECT_EQ(m_ticks, ticks + 1);
    EXPECT_EQ(m_assertions.held.size(), 3); // still held while paused
    // Unchanged during the pause: how far the end moves is known only on resuming.
    EXPECT_EQ(lockEnd(), at(12, 30).toSecsSinceEpoch());
    tickUntil(at(12, 20));
    EXPECT_EQ(m.remaining(), left);

    m.togglePause();
    EXPECT_FALSE(m.paused());
    EXPECT_EQ(m.endDate(), at(12, 40));
    EXPECT_EQ(m.total(), 2400);
    EXPECT_EQ(m.remaining(), left);
    EXPECT_EQ(lockEnd(), at(12, 40).toSecsSinceEpoch());
}

TEST_F(AppModelControlsTest, PausedRunPassesItsEndWithoutWarningOrEnding)
{
    AppModel& m = startRun(QStringLiteral("1"));
    tickUntil(at(12, 20));
    // Paused with the end at 12:30 and resumed at 13:00, the run gets its 10 minutes from there:
    // warning at 13:05, end at 13:10.
    m.togglePause();
    tickUntil(at(13, 0));
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_TRUE(m_notices.mac.isEmpty());

    m.togglePause(); // 10 minutes were left
    tick();
    EXPECT_EQ(m.phase(), Phase::running);
    tickUntil(at(13, 5));
    EXPECT_EQ(macTexts(), QStringList{QStringLiteral("あと 5分 で終わります。")});
    tickUntil(at(13, 10));
    EXPECT_EQ(m.finishReason(), FinishReason::timeup);
}

TEST_F(AppModelControlsTest, ExtendAndShortenMoveTheEndOfTimedRunsOnly)
{
    AppModel& m = startRun(QStringLiteral("1")); // ends 12:30
    tickUntil(at(12, 5));

    // Without an argument both extend() and shorten() move the end by 30 minutes. 12:30 becomes
    // 13:00, then 14:00 with 3600 more, and the total is counted from 12:00.
    m.extend();
    EXPECT_EQ(m.endDate(), at(13, 0));
    m.extend(3600);
    EXPECT_EQ(m.endDate(), at(14, 0));
    EXPECT_EQ(m.total(), 7200);
    EXPECT_EQ(lockEnd(), at(14, 0).toSecsSinceEpoch());
    EXPECT_EQ(m.now(), at(12, 5));

    m.shorten();
    EXPECT_EQ(m.endDate(), at(13, 30));
    EXPECT_EQ(m.total(), 5400);

    // 20 minutes left: the end comes 60 seconds from now, never sooner.
    tickUntil(at(13, 10));
    const int ticks = m_ticks;
    // 13:30 less 30 minutes would be 13:00, ten minutes ago. The end falls to 13:11 instead, 71
    // minutes after the start, hence 4260.
    m.shorten();
    EXPECT_EQ(m.endDate(), at(13, 11));
    EXPECT_EQ(m.total(), 4260);
    EXPECT_EQ(m.remaining(), 60);
    EXPECT_EQ(lockEnd(), at(13, 11).toSecsSinceEpoch());
    EXPECT_EQ(m_ticks, ticks + 1);
    tickUntil(at(13, 11));
    EXPECT_EQ(m.finishReason(), FinishReason::timeup);

    AppModel& endless = startRun(QStringLiteral("n"));
    // A run without an end has nothing to move, so the three calls that follow leave the end and
    // the paused state as they were.
    const QDateTime end = endless.endDate();
    endless.extend();
    endless.shorten();
    endless.togglePause();
    EXPECT_EQ(endless.endDate(), end);
    EXPECT_FALSE(endless.paused());
}

TEST_F(AppModelControlsTest, ShortenedIntoTheLastMinutesWarnsWithTheNextTickButOnlyOnce)
{
    AppModel& m = startRun(QStringLiteral("2")); // one hour
    tickUntil(at(12, 26));
    // The end goes from 13:00 to 12:30. shorten() itself gives no notice; the tick one second
    // later does, which is why the text says 3:59 and not 4:00.
    m.shorten(); // 4 minutes left
    EXPECT_TRUE(m_notices.mac.isEmpty());
    tick();
    EXPECT_EQ(macTexts(), QStringList{QStringLiteral("あと 3分59秒 で終わります。")});

    // Only a later end asks for a new warning. The shorten() after it brings the end to a minute
    // from now, so the warning is due with the next tick; the last shorten() asks for none.
    m.extend(60);
    m.shorten(); // the extension asked for a new warning: it comes once more
    tick();
    EXPECT_EQ(macTexts().size(), 2);
    m.shorten();
    tick();
    EXPECT_EQ(macTexts().size(), 2);
}

TEST_F(AppModelControlsTest, StopByTheUserGivesEverythingBackWithoutNoticeOrAction)
{
    Settings settings = endAction(ThenAction::sleep);
    // Thermal events and dimming are switched on to give the stop something to release; the checks
    // on the thermal users and the dimmer below count on it.
    settings.macEvents.insert(NotifyEvent::thermal);
    settings.dimWhenIdle = true;
    AppModel& m = startRun(QStringLiteral("1"), settings);
    tick(5);
    ASSERT_TRUE(QFileInfo::exists(lockPath()));
    ASSERT_EQ(m_thermal->users(), 1);
    const QUuid id = m.history().first().id;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !m_samples->samples().isEmpty(); }));
    tickUntil(at(12, 7, 30));
    const int restores = m_dimmerCounts->restores;

    // Stopped at 12:07:30, so 450 seconds are guarded. The second call gives another reason, and
    // the first must remain in the model and in the history.
    m.finish(FinishReason::user);
    m.finish(FinishReason::timeup); // a second finish in the same second changes nothing

    EXPECT_EQ(m.phase(), Phase::finished);
    EXPECT_EQ(m_phases, (QList<Phase>{Phase::running, Phase::finished}));
    EXPECT_EQ(m.finishReason(), FinishReason::user);
    EXPECT_EQ(m.guardedSeconds(), 450);
    EXPECT_EQ(m.history().first().reason, QStringLiteral("user"));
    EXPECT_EQ(PresetStore::load<HistoryEntry>(PresetStore::historyFile())->first().guardedSeconds, 450);
    EXPECT_TRUE(m_assertions.held.isEmpty());
    EXPECT_EQ(m_dimmerCounts->restores, restores + 1);
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    EXPECT_EQ(m_thermal->users(), 0);
    EXPECT_TRUE(SampleStore::exists(id));
    EXPECT_EQ(m_timers.running(), 0);
    EXPECT_TRUE(m_notices.mac.isEmpty());
    EXPECT_EQ(m.lidRestore(), LidRestore::notUsed);
    EXPECT_FALSE(m.thenCountdown());
    // The finished callback gets false after a stop by the user and true after the time is up.
    EXPECT_EQ(m_finished, QList<bool>{false});
    EXPECT_FALSE(m.needsShutdownWork());
}

TEST_F(AppModelControlsTest, EndActionRunsAfterItsCountdownAsTheSettingsThenSay)
{
    struct Case {
        const char* name;
        ThenAction atEnd;
        std::optional<ThenAction> changedTo; // during the countdown
        std::optional<QString> word;
    };
    const Case cases[] = {
        {"sleep", ThenAction::sleep, {}, QStringLiteral("sleepnow")},
        {"display", ThenAction::display, {}, QStringLiteral("displaysleepnow")},
        {"sleep changed to display", ThenAction::sleep, ThenAction::display, QStringLiteral("displaysleepnow")},
        {"sleep changed to none", ThenAction::sleep, ThenAction::none, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_commands.clear();
        m_finished.clear();
        AppModel& m = startRun(QStringLiteral("1"), endAction(c.atEnd));
        tickUntil(m.endDate());
        ASSERT_EQ(m.phase(), Phase::finished);
        EXPECT_EQ(m_finished, QList<bool>{true});
        // The countdown stands at 5 as soon as the run ends. Four ticks show 4 to 1, and the fifth
        // runs the command and empties the countdown.
        QList<int> shown{*m.thenCountdown()};

        // Changed after the countdown began: the action is read when it runs out, so the new
        // choice counts, even when it is none.
        if (c.changedTo)
            m.editSettings([&](Settings& s) { s.thenAction = *c.changedTo; });
        for (int second = 0; second < 5; ++second) {
            EXPECT_TRUE(m_commands.isEmpty());
            tick();
            if (m.thenCountdown())
                shown << *m.thenCountdown();
        }

        EXPECT_EQ(shown, (QList<int>{5, 4, 3, 2, 1}));
        EXPECT_FALSE(m.thenCountdown());
        EXPECT_EQ(m_timers.running(), 0);
        EXPECT_EQ(m_commands, c.word ? pmsetRuns(*c.word) : QList<QStringList>{});
        EXPECT_FALSE(m.thenCancelled());
    }
}

TEST_F(AppModelControlsTest, CancelledCountdownRunsNothing)
{
    AppModel& m = startRun(QStringLiteral("1"), endAction(ThenAction::sleep));
    tickUntil(m.endDate());
    tick(2);

    m.cancelThenAction();
    tick(10);

    EXPECT_TRUE(m.thenCancelled());
    EXPECT_FALSE(m.thenCountdown());
    EXPECT_TRUE(m_commands.isEmpty());
    EXPECT_EQ(m_timers.running(), 0);

    // Back to setup clears the note; a countdown left running is cancelled silently.
    m.backToSetup();
    EXPECT_FALSE(m.thenCancelled());
    AppModel& again = startRun(QStringLiteral("1"), endAction(ThenAction::display));
    tickUntil(again.endDate());
    again.backToSetup();
    tick(10);
    EXPECT_FALSE(again.thenCancelled());
    EXPECT_TRUE(m_commands.isEmpty());
}

TEST_F(AppModelControlsTest, FailingEndActionIsOnlyLogged)
{
    m_commandResult = {1, {}, QStringLiteral("Failed to suspend system")};
    AppModel& m = startRun(QStringLiteral("1"), endAction(ThenAction::sleep));
    // Ending by time up starts the countdown directly, and the command runs only with the fifth
    // tick. Its failure gives a log line with the error text but no alert.
    m.finish(FinishReason::timeup);
    tick(5);

    EXPECT_EQ(m_commands.size(), 1);
    EXPECT_TRUE(TestEnv::logLines().contains(
        QStringLiteral("Tavrel: pmset sleepnow に失敗しました: Failed to suspend system")));
    EXPECT_TRUE(m_alerts.asked.isEmpty());
}

TEST_F(AppModelControlsTest, LidClosedSettingIsPutBackBeforeTheEndActionIsOffered)
{
    // Both outcomes are tried, since a restore that fails must hold up neither the finished
    // callback nor the countdown.
    for (const bool verified : {true, false}) {
        SCOPED_TRACE(verified);
        m_finished.clear();
        m_lid.releases.clear();
        AppModel& m = startLidRun(QStringLiteral("1"), endAction(ThenAction::sleep));
        tickUntil(m.endDate());

        EXPECT_EQ(m.phase(), Phase::finished);
        EXPECT_EQ(m.lidRestore(), LidRestore::restoring);
        EXPECT_EQ(m.busyMessage(), restoring);
        EXPECT_FALSE(m.lidGuardStarted());
        EXPECT_EQ(m_lid.releases, QList<bool>{false});
        EXPECT_TRUE(m.needsShutdownWork());
        // The callback and the countdown wait for the answer of the restore, so that an end action
        // such as sleep cannot come before it.
        EXPECT_TRUE(m_finished.isEmpty());
        EXPECT_FALSE(m.thenCountdown());
        EXPECT_EQ(macTexts().last(), QStringLiteral("時間になりました。スリープできる状態に戻しました。"));

        m_lid.completeRelease(verified);

        EXPECT_EQ(m.lidRestore(), verified ? LidRestore::restored : LidRestore::failed);
        EXPECT_FALSE(m.isBusy());
        EXPECT_EQ(m.thenCountdown(), 5);
        EXPECT_EQ(m_finished, QList<bool>{true});
        EXPECT_FALSE(m.needsShutdownWork());
    }
}

TEST_F(AppModelControlsTest, NeedsShutdownWorkWhileSomethingIsHeld)
{
    AppModel& m = makeModel();
    EXPECT_FALSE(m.needsShutdownWork());
    m.setLidGuard(true);
    EXPECT_FALSE(m.needsShutdownWork()); // asking for rights: nothing applied yet
    m_lid.completeStart(AdminResult::ok());
    EXPECT_TRUE(m.needsShutdownWork());
    m.start();
    EXPECT_TRUE(m.needsShutdownWork());
    m.finish(FinishReason::user);
    EXPECT_TRUE(m.needsShutdownWork());
    m_lid.completeRelease(true);
    EXPECT_FALSE(m.needsShutdownWork());
}

TEST_F(AppModelControlsTest, QuitDuringARunRepliesOnceTheLidSettingIsBack)
{
    for (const bool lid : {false, true}) {
        SCOPED_TRACE(lid);
        m_replies = 0;
        m_finished.clear();
        m_notices.mac.clear();
        AppModel& m = lid ? startLidRun(QStringLiteral("1"), endAction(ThenAction::sleep))
                          : startRun(QStringLiteral("1"), endAction(ThenAction::sleep));
        tick(3);

        m.shutdown(reply());

        EXPECT_EQ(m.phase(), Phase::finished);
        EXPECT_EQ(m.finishReason(), FinishReason::user);
        EXPECT_TRUE(m_assertions.held.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
        EXPECT_EQ(m_replies, lid ? 0 : 1);
        if (lid) {
            // One release answers both callers, so the count goes from 0 to 2.
            m.shutdown(reply()); // a second quit request waits as well
            EXPECT_EQ(m_replies, 0);
            m_lid.completeRelease(true);
            EXPECT_EQ(m_replies, 2);
        }
        // One tick more than a countdown needs, so an end action started by mistake would show.
        tick(6);
        EXPECT_TRUE(m_notices.mac.isEmpty());
        EXPECT_FALSE(m.thenCountdown());
        EXPECT_TRUE(m_finished.isEmpty());
        EXPECT_TRUE(m_commands.isEmpty());
    }
}

// A quit that arrives while the lid-closed setting is being put back after a run counts as
// quitting: no countdown and no finished callback follow the restore.
TEST_F(AppModelControlsTest, QuitDuringTheRestoreAfterARunCountsAsQuitting)
{
    AppModel& m = startLidRun(QStringLiteral("1"), endAction(ThenAction::sleep));
    tickUntil(m.endDate());
    ASSERT_EQ(m.lidRestore(), LidRestore::restoring);

    // The run is already finished and its restore under way; the quit keeps its reply until that
    // answer comes and takes back the countdown that would have followed.
    m.shutdown(reply());
    EXPECT_EQ(m_replies, 0);
    m_lid.completeRelease(true);

    EXPECT_EQ(m_replies, 1);
    EXPECT_FALSE(m.thenCountdown());
    EXPECT_TRUE(m_finished.isEmpty());
    tick(6);
    EXPECT_TRUE(m_commands.isEmpty());
}

TEST_F(AppModelControlsTest, QuitDuringTheCountdownCancelsItSilentlyAndRepliesAtOnce)
{
    AppModel& m = startRun(QStringLiteral("1"), endAction(ThenAction::sleep));
    tickUntil(m.endDate());
    tick(2);

    m.shutdown(reply());

    EXPECT_EQ(m_replies, 1);
    EXPECT_FALSE(m.thenCountdown());
    // Unlike cancelThenAction(), quitting leaves no note that the action was cancelled.
    EXPECT_FALSE(m.thenCancelled());
    tick(6);
    EXPECT_TRUE(m_commands.isEmpty());
}

TEST_F(AppModelControlsTest, QuitWithTheLidSettingArmedOnTheSetupScreenPutsItBack)
{
    for (const bool verified : {true, false}) {
        m_replies = 0;
        m_lid.releases.clear();
        AppModel& m = makeModel();
        m.setLidGuard(true);
        m_lid.completeStart(AdminResult::ok());

        m.shutdown(reply());
        EXPECT_EQ(m.busyMessage(), restoring);
        EXPECT_EQ(m_lid.releases, QList<bool>{false});
        // Already false though the release is unanswered, once the quit itself has asked for it.
        // After a run the same question gives true while the restore is pending.
        EXPECT_FALSE(m.needsShutdownWork());
        EXPECT_EQ(m_replies, 0);

        m_lid.completeRelease(verified); // the reply comes whatever the outcome
        EXPECT_EQ(m_replies, 1);
        EXPECT_FALSE(m.isBusy());
    }

    // Gone meanwhile: the reply still comes.
    makeModel().setLidGuard(true);
    m_lid.completeStart(AdminResult::ok());
    // m_replies still stands at 1 from the last pass of the loop, so this reply, given after the
    // model is destroyed, makes it 2.
    model().shutdown(reply());
    destroyModel();
    m_lid.completeRelease(true);
    EXPECT_EQ(m_replies, 2);
}

TEST_F(AppModelControlsTest, QuitWithNothingHeldRepliesAtOnce)
{
    AppModel& m = makeModel();
    m.shutdown(reply());
    EXPECT_EQ(m_replies, 1);
    EXPECT_TRUE(m_lid.releases.isEmpty());
}

TEST_F(AppModelControlsTest, RestoreThatAnswersAfterTheModelIsGoneIsIgnored)
{
    AppModel& m = startLidRun(QStringLiteral("1"), endAction(ThenAction::sleep));
    m.finish(FinishReason::timeup);
    // The release is still pending here. Its answer comes after the model is destroyed and may
    // neither call back nor start the countdown's timer.
    destroyModel();

    m_lid.completeRelease(true);

    EXPECT_TRUE(m_finished.isEmpty());
    EXPECT_EQ(m_timers.running(), 0);
}

// The switch-off asked for during the run answers only after the run has ended: the answer belongs
// to an earlier operation and leaves the restore after the run, and its busy text, alone.
TEST_F(AppModelControlsTest, EarlierLidOperationAnsweringDuringTheRestoreChangesNothing)
{
    AppModel& m = startLidRun(QStringLiteral("1"), endAction(ThenAction::sleep));
    m.setLidWhileRunning(false);
    ASSERT_EQ(m_lid.pendingReleases.size(), 1u);
    m.finish(FinishReason::timeup);
    ASSERT_EQ(m_lid.pendingReleases.size(), 2u);

    // Releases are answered oldest first, so this one goes to the switch-off. Its failure raises
    // no alert and is not taken for the result of the restore.
    m_lid.completeRelease(false); // the earlier switch-off
    EXPECT_EQ(m.busyMessage(), restoring);
    EXPECT_EQ(m.lidRestore(), LidRestore::restoring);
    EXPECT_TRUE(m_finished.isEmpty());
    EXPECT_TRUE(m_alerts.asked.isEmpty());

    m_lid.completeRelease(true);
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(m.lidRestore(), LidRestore::restored);
    EXPECT_EQ(m_finished, QList<bool>{true});
}

TEST_F(AppModelControlsTest, TheSelfTestNeverRunsAnEndAction)
{
    AppModel& m = startRun(QStringLiteral("1"), endAction(ThenAction::sleep));
    // Its report beside a folder of its own; the settings on disk may still say "sleep".
    const QString report = home() + QStringLiteral("/selftest/report.txt");
    QDir().mkpath(home() + QStringLiteral("/selftest/tavrel-selftest-config"));
    // Set after the run has begun with sleep as its action, so the block has to work at the end of
    // the run and not only at its start.
    setEnv({{QStringLiteral("TAVREL_SELFTEST"), report}});
    tickUntil(m.endDate());
    tick(10);

    EXPECT_EQ(m.phase(), Phase::finished);
    EXPECT_TRUE(m_commands.isEmpty());
}
