/*
 * Switches off sleep on a closed lid for a run and puts it back afterwards. The switch can happen
 * ahead of the run in setGuard, at its start in startRun or during it in setWhileRunning; m_armed
 * marks a setting applied ahead, m_started one that the run has taken over. Each request to the
 * lid service carries a token from m_steps, and an answer whose token is no longer current has
 * been overtaken by another step. endRun must come before restoreAfterRun, because it sets the run
 * count and the restoring state that the late answer is checked against.
 */
#include "engine/LidClosedMode.h"

#include "engine/LidControl.h"
#include "engine/RunAlerts.h"
#include "engine/RunNotice.h"
#include "model/Edition.h"
#include "model/L.h"
#include "model/Settings.h"
#include "model/Tuning.h"
#include "platform/SystemLog.h"
#include "services/SystemWatch.h"

#include <QPointer>

#include <utility>

namespace {

QString restoringText()
{
    return L(QStringLiteral("閉じたときの設定を元に戻しています…"));
}

QString notChangedTitle()
{
    return L(QStringLiteral("閉じたときの設定を変えられませんでした"));
}

} // namespace

LidClosedMode::LidClosedMode(Services services, Hooks hooks, QObject* parent)
    : QObject(parent), m_services(services), m_hooks(std::move(hooks))
{
    connect(&m_steps, &LidSteps::busyTextChanged, this, &LidClosedMode::busyTextChanged);
}

void LidClosedMode::tellRun() const
{
    // This hook may be left empty; phase and confirmsWithTouchID are called without a test and
    // must be set.
    if (m_hooks.changed)
        m_hooks.changed();
}

QString LidClosedMode::rightsText() const
{
    return m_hooks.confirmsWithTouchID() ? L(QStringLiteral("Touch ID の確認を待っています…"))
                                         : L(QStringLiteral("管理者のパスワードを待っています…"));
}

void LidClosedMode::setGuard(bool on)
{
    // The guard changes only on the setup screen and not during another step, so one prompt is
    // dealt with at a time.
    if (!Edition::hasLid || m_hooks.phase() != Phase::setup || isBusy() || on == m_guard)
        return;
    if (!on) {
        setGuardValue(false);
        if (m_armed)
            disarm();
        return;
    }
    // The guard stays off here and no prompt appears.
    if (m_services.watch->lidBlockedByBattery())
        return;
    // Shown as on before the answer is in; armFinished takes it back after a cancel or a failure.
    setGuardValue(true);
    const quint64 token = m_steps.begin(rightsText());
    m_services.lid->start(m_services.pid, [self = QPointer(this), token](AdminResult result) {
        if (self)
            self->armFinished(token, result);
    });
}

// Puts back the setting applied from the setup screen; only a failure to verify it is logged.
void LidClosedMode::disarm()
{
    // Cleared before the release answers, so that a run started meanwhile does not take over a
    // setting that is on its way back.
    m_armed = false;
    m_services.lid->release(false, [](bool ok) {
        if (!ok)
            SystemLog::write(
                QStringLiteral("Tavrel: 始める前にオフにしたふたの設定が、元に戻ったか確かめられませんでした"));
    });
}

void LidClosedMode::armFinished(quint64 token, const AdminResult& result)
{
    if (!m_steps.end(token)) {
        putBackOvertakenStart(result);
        return;
    }
    switch (result.kind) {
    case AdminResult::Kind::ok:
        // Only now can startRun take the setting over without asking again.
        m_armed = true;
        return;
    case AdminResult::Kind::cancelled:
        setGuardValue(false);
        return;
    case AdminResult::Kind::failed:
        setGuardValue(false);
        m_services.alerts->info(notChangedTitle(), result.text);
        return;
    }
}

// A start whose operation was overtaken has still switched the setting off. Nobody will hold it, so
// it goes back, unless this instance holds the setting now or another step is under way.
void LidClosedMode::putBackOvertakenStart(const AdminResult& result)
{
    if (!result.isOk() || isHeld() || isBusy())
        return;
    putBackUnheld();
}

// An armed setting still in force is taken over by the run; one put back meanwhile is asked again.
void LidClosedMode::startRun(const Begin& beginNow, Begin beginAfterPrompt)
{
    // A state that cannot be read counts as still in force, as in checkSetting, and spares the
    // user a second prompt.
    if (m_guard && m_armed && m_services.lid->disabledNow().value_or(true)) {
        // Cleared before the run begins: from here the setting belongs to the run and must not be
        // put back as an armed one.
        m_armed = false;
        beginNow(true);
        return;
    }
    if (m_guard) {
        m_armed = false;
        armForStart(beginNow, std::move(beginAfterPrompt));
        return;
    }
    // The guard is off but an applied setting is left over: it goes back, and the run starts
    // without waiting for the answer.
    if (m_armed)
        disarm();
    beginNow(false);
}

// beginNow is used only before this call returns. beginAfterPrompt is kept by the callback and may
// run much later, so what it captures must live that long.
void LidClosedMode::armForStart(const Begin& beginNow, Begin beginAfterPrompt)
{
    if (m_services.watch->lidBlockedByBattery()) {
        // If the user declines, no run starts and the guard stays as it was.
        if (!m_services.alerts->askContinueWithoutLid(QString(), SystemWatch::lidBlockedMessage()))
            return;
        setGuardValue(false);
        beginNow(false);
        return;
    }
    const quint64 token = m_steps.begin(rightsText());
    m_services.lid->start(m_services.pid,
                          [self = QPointer(this), token, begin = std::move(beginAfterPrompt)](AdminResult result) {
                              if (self)
                                  self->startFinished(token, begin, result);
                          });
}

void LidClosedMode::startFinished(quint64 token, const Begin& begin, const AdminResult& result)
{
    if (!m_steps.end(token))
        return;
    switch (result.kind) {
    case AdminResult::Kind::ok:
        begin(true);
        return;
    // Cancelling the prompt cancels the start as well: no run begins, and the guard stays on for
    // the next try.
    case AdminResult::Kind::cancelled:
        return;
    case AdminResult::Kind::failed:
        // After a failure the user decides: go on without the lid mode, with the guard switched
        // off, or start no run at all.
        if (!m_services.alerts->askContinueWithoutLid(result.text, std::nullopt))
            return;
        setGuardValue(false);
        begin(false);
        return;
    }
}

void LidClosedMode::beginRun(bool lid)
{
    setHeldThisRun(lid);
}

void LidClosedMode::putBackUnheld()
{
    // No state here waits for the answer, so the result is dropped.
    m_services.lid->release(false, [](bool) {});
}

void LidClosedMode::setHeldThisRun(bool on)
{
    m_started = on;
    publish(m_activeThisRun, on, &LidClosedMode::activeThisRunChanged);
    // A reason left from an earlier release would otherwise be shown for the new state.
    publish(m_releasedReason, std::optional<QString>(), &LidClosedMode::releasedReasonChanged);
}

void LidClosedMode::setWhileRunning(bool on)
{
    if (!Edition::hasLid || m_hooks.phase() != Phase::running || isBusy())
        return;
    // Asking for the state already in force does nothing, whether on or off.
    if (isOn()) {
        if (!on)
            releaseWhileRunning();
        return;
    }
    if (on)
        startWhileRunning();
}

void LidClosedMode::releaseWhileRunning()
{
    const quint64 token = m_steps.begin(restoringText());
    // The run is told twice: here, with the step under way, and again once the answer has settled
    // the flags.
    tellRun();
    m_services.lid->release(false, [self = QPointer(this), token](bool ok) {
        if (self)
            self->releasedWhileRunning(token, ok);
    });
}

// The flags go even when the release cannot be verified: the user asked for the mode to end.
void LidClosedMode::releasedWhileRunning(quint64 token, bool ok)
{
    if (!m_steps.end(token))
        return;
    setHeldThisRun(false);
    if (!ok)
        m_services.alerts->info(L(QStringLiteral("閉じたときの設定が元に戻ったか確認できませんでした")),
                                L(QStringLiteral("pmset -g で SleepDisabled が 0 になっているかを確認してください。")));
    tellRun();
}

void LidClosedMode::startWhileRunning()
{
    // The mode stays off without a message or a prompt.
    if (m_services.watch->lidBlockedByBattery())
        return;
    const quint64 token = m_steps.begin(rightsText());
    tellRun();
    m_services.lid->start(m_services.pid, [self = QPointer(this), token](AdminResult result) {
        if (self)
            self->startedWhileRunning(token, result);
    });
}

void LidClosedMode::startedWhileRunning(quint64 token, const AdminResult& result)
{
    if (!m_steps.end(token)) {
        putBackOvertakenStart(result);
        return;
    }
    switch (result.kind) {
    case AdminResult::Kind::ok:
        if (m_hooks.phase() != Phase::running) {
            putBackUnheld(); // the run ended while the prompt was open
            return;
        }
        setHeldThisRun(true);
        tellRun();
        return;
    case AdminResult::Kind::cancelled:
        // Nothing was switched, but the run was told of the step when it began and must learn that
        // it is over.
        tellRun();
        return;
    case AdminResult::Kind::failed:
        m_services.alerts->info(notChangedTitle(), result.text);
        tellRun();
        return;
    }
}

// Somebody else may have switched the sleep setting back; the run then goes on without it.
void LidClosedMode::checkSetting(const Settings& settings)
{
    if (!isOn())
        return;
    const auto disabled = m_services.lid->disabledNow();
    if (!disabled || *disabled) // what cannot be told counts as still in force
        return;
    const SystemWatch& watch = *m_services.watch;
    const auto percent = watch.batteryPercent();
    // The cause is inferred from the present charge: on battery, at or below lidLowBattery, the
    // low charge is named. With the adapter connected or the charge unknown, the other text is
    // used.
    const bool lowBattery = !watch.onAC() && percent && *percent <= Tuning::lidLowBattery;
    const QString reason = lowBattery ? L(QStringLiteral("バッテリー残量 %@% のため"), QString::number(*percent))
                                      : L(QStringLiteral("ほかから設定が戻されたため"));
    // m_started stays set, so endRun still reports the mode as used and the restore after the run
    // can follow.
    publish(m_releasedReason, std::optional(reason), &LidClosedMode::releasedReasonChanged);
    RunNotice::lidPutBack(reason).send(settings, *m_services.notices);
}

bool LidClosedMode::endRun()
{
    // Counts runs with and without the lid mode, so that a late restore answer can be told from
    // the present run's.
    ++m_runsEnded;
    // Clears the flag while reading it: a second call without a new run in between returns false.
    const bool wasLid = std::exchange(m_started, false);
    publish(m_restore, wasLid ? LidRestore::restoring : LidRestore::notUsed, &LidClosedMode::restoreChanged);
    return wasLid;
}

void LidClosedMode::restoreAfterRun(std::function<void()> restored)
{
    const quint64 token = m_steps.begin(restoringText());
    // A restore begun at count 3 carries 3; if another run ends before the answer, the count is 4
    // and the answer changes no state.
    const quint64 run = m_runsEnded;
    m_services.lid->release(false, [self = QPointer(this), token, run, restored = std::move(restored)](bool ok) {
        if (self)
            self->restoredAfterRun(token, run, ok, restored);
    });
}

// The busy text goes only when it is still this restore's; a restore of an earlier run changes
// nothing of the present one.
void LidClosedMode::restoredAfterRun(quint64 token, quint64 run, bool ok, const std::function<void()>& restored)
{
    m_steps.end(token);
    // The answer counts only for the same run, still on the finished screen and still restoring.
    // In other cases the restored callback is not called either.
    if (run != m_runsEnded || m_hooks.phase() != Phase::finished || m_restore != LidRestore::restoring)
        return;
    publish(m_restore, ok ? LidRestore::restored : LidRestore::failed, &LidClosedMode::restoreChanged);
    restored();
}

void LidClosedMode::resetForSetup()
{
    setGuardValue(false);
    // This also makes a restore answer that is still to come fail the check in restoredAfterRun.
    publish(m_restore, LidRestore::notUsed, &LidClosedMode::restoreChanged);
}

// Never while this instance holds the setting: putting it back would end its own mode unnoticed.
void LidClosedMode::restoreLeftover()
{
    if (!Edition::hasLid || isBusy() || isHeld())
        return;
    const quint64 token = m_steps.begin(restoringText());
    // The answer is shown as a message only; none of the run's flags change, since this instance
    // did not hold the setting.
    m_services.lid->restoreLeftover([self = QPointer(this), token](AdminResult result) {
        if (self)
            self->leftoverRestored(token, result);
    });
}

void LidClosedMode::leftoverRestored(quint64 token, const AdminResult& result)
{
    if (!m_steps.end(token))
        return;
    switch (result.kind) {
    case AdminResult::Kind::ok:
        m_services.alerts->info(L(QStringLiteral("元に戻しました")),
                                L(QStringLiteral("MacBook を閉じるとスリープする状態に戻りました。")));
        return;
    case AdminResult::Kind::cancelled:
        return;
    case AdminResult::Kind::failed:
        m_services.alerts->info(
            L(QStringLiteral("戻せませんでした")),
            L(QStringLiteral("あとでターミナルで sudo pmset -a disablesleep 0 を実行してください。\n\n%@"),
              result.text));
        return;
    }
}

void LidClosedMode::releaseArmed(std::function<void()> done)
{
    m_armed = false;
    const quint64 token = m_steps.begin(restoringText());
    m_services.lid->release(false, [self = QPointer(this), token, done = std::move(done)](bool) {
        if (self)
            self->m_steps.end(token);
        // Called whether or not the release worked, and even when this object is gone, so a caller
        // waiting for it is not left hanging. What it captures must therefore not rely on this
        // object.
        done();
    });
}

void LidClosedMode::snapshotSetActive(bool on)
{
    // Only the flags change; the lid service is not called, so the machine's real setting stays as
    // it is.
    publish(m_activeThisRun, on, &LidClosedMode::activeThisRunChanged);
    m_started = on;
}
