#include "engine/AppModel.h"

#include "engine/RunNotice.h"
#include "model/L.h"
#include "model/TestHooks.h"
#include "model/Tuning.h"
#include "platform/SystemLog.h"
#include "services/LidThermalLog.h"
#include "services/LockFile.h"
#include "services/SampleRecorder.h"
#include "services/ThermalWatch.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

// Pause, extend, shorten, finish with the end action, and quitting.

namespace {

constexpr int countdownSeconds = 5;
constexpr qint64 shortestEndSeconds = 60; // shortening never ends a run sooner than this from now

// The end action's one argument; none for "none".
std::optional<QString> pmsetWord(ThenAction action)
{
    switch (action) {
    case ThenAction::sleep:
        return QStringLiteral("sleepnow");
    case ThenAction::display:
        return QStringLiteral("displaysleepnow");
    case ThenAction::none:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// A pause moves the end by its length on resume; the assertions stay held meanwhile.
void AppModel::togglePause()
{
    if (m_phase != Phase::running || m_mode != GuardMode::timer)
        return;
    const QDateTime t = currentTime();
    if (m_paused) {
        moveEnd(m_pauseStarted.msecsTo(t) / 1000.0);
        publish(m_paused, false, &AppModel::pausedChanged);
        writeLock();
    } else {
        publish(m_pauseStarted, t, &AppModel::pauseStartedChanged);
        publish(m_paused, true, &AppModel::pausedChanged);
    }
    publish(m_now, t, &AppModel::nowChanged);
    callOnTick();
}

void AppModel::extend(double seconds)
{
    if (m_phase != Phase::running || m_mode != GuardMode::timer)
        return;
    moveEnd(seconds);
    m_warned = false; // the end warning comes again before the new end
    writeLock();
    publish(m_now, currentTime(), &AppModel::nowChanged);
    callOnTick();
}

// A warning already sent is not repeated; one not sent yet comes with the next tick.
void AppModel::shorten()
{
    if (m_phase != Phase::running || m_mode != GuardMode::timer)
        return;
    moveEnd(-Tuning::adjustStep);
    const QDateTime t = currentTime();
    if (m_endDate <= t) {
        publish(m_endDate, t.addSecs(shortestEndSeconds), &AppModel::endDateChanged);
        publish(m_total, m_startDate.msecsTo(m_endDate) / 1000.0, &AppModel::totalChanged);
    }
    writeLock();
    publish(m_now, t, &AppModel::nowChanged);
    callOnTick();
}

void AppModel::moveEnd(double seconds)
{
    publish(m_endDate, m_endDate.addMSecs(std::llround(seconds * 1000)), &AppModel::endDateChanged);
    publish(m_total, m_total + seconds, &AppModel::totalChanged);
}

// Gives back every resource of the run, records it and, once the lid-closed setting is back,
// offers the end action. A second call finds the run over and does nothing.
void AppModel::finish(FinishReason reason, bool quitting)
{
    if (m_phase != Phase::running)
        return;
    m_timer.reset();
    m_assertions.release();
    m_dimmer->restore();
    const QDateTime t = currentTime();
    publish(m_guardedSeconds, std::max<qint64>(0, m_startDate.msecsTo(t) / 1000), &AppModel::guardedSecondsChanged);
    publish(m_finishReason, reason, &AppModel::finishReasonChanged);
    if (const auto summary = closedLog().finish(m_settings))
        recordClosed(*summary);
    recordFinish(m_guardedSeconds, reason);
    samples().end();
    if (m_thermalWatching)
        m_services.thermal->stop();
    m_thermalWatching = false;
    LockFile::clearIfMine();
    m_watchApp.reset();
    publish(m_waitingReason, std::optional<QString>(), &AppModel::waitingReasonChanged);
    publish(m_idleSince, std::optional<QDateTime>(), &AppModel::idleSinceChanged);
    if (!quitting)
        sendEndNotice(reason);
    m_finishQuitting = quitting;
    const bool wasLid = m_lidMode.endRun();
    setPhase(Phase::finished);
    if (wasLid)
        m_lidMode.restoreAfterRun([this] { afterFinish(); });
    else
        afterFinish();
}

void AppModel::sendEndNotice(FinishReason reason)
{
    if (const auto notice = RunNotice::finished(reason, m_runLabel, m_runConditions.batteryFloor.value_or(0)))
        notice->send(m_settings, *m_services.notices);
}

// Quit replies first; then, unless the application quits, the countdown and the shell's callback.
void AppModel::afterFinish()
{
    const QPointer self(this);
    const auto replies = std::exchange(m_pendingShutdown, {});
    for (const auto& reply : replies)
        reply();
    if (!self || m_finishQuitting)
        return;
    const bool started = m_finishReason != FinishReason::user && m_settings.thenAction != ThenAction::none;
    if (started) {
        publish(m_thenCancelled, false, &AppModel::thenCancelledChanged);
        publish(m_thenCountdown, std::optional(countdownSeconds), &AppModel::thenCountdownChanged);
        m_thenTimer = m_services.timers->start(std::chrono::seconds(1), [guard = QPointer(this)] {
            if (guard)
                guard->countdownStep();
        });
    }
    if (m_onFinished)
        m_onFinished(started);
}

void AppModel::countdownStep()
{
    if (!m_thenCountdown) {
        m_thenTimer.reset();
        return;
    }
    if (*m_thenCountdown > 1) {
        publish(m_thenCountdown, std::optional(*m_thenCountdown - 1), &AppModel::thenCountdownChanged);
        return;
    }
    m_thenTimer.reset();
    publish(m_thenCountdown, std::optional<int>(), &AppModel::thenCountdownChanged);
    runThenAction();
}

// The settings are read again now: a change during the countdown counts, and "none" runs nothing.
// The self-test never puts the machine to sleep, whatever its settings file holds.
void AppModel::runThenAction()
{
    if (SelfTest::isRequested())
        return;
    const auto word = pmsetWord(m_settings.thenAction);
    if (!word)
        return;
    const CommandResult result = m_services.run(m_services.pmsetPath, {*word});
    if (result.status != 0)
        SystemLog::write(QStringLiteral("Tavrel: pmset ") + *word + QStringLiteral(" に失敗しました: ") +
                         result.stderrText);
}

void AppModel::cancelThenAction(bool silently)
{
    if (!m_thenCountdown)
        return;
    m_thenTimer.reset();
    publish(m_thenCountdown, std::optional<int>(), &AppModel::thenCountdownChanged);
    if (!silently)
        publish(m_thenCancelled, true, &AppModel::thenCancelledChanged);
}

bool AppModel::needsShutdownWork() const
{
    switch (m_phase) {
    case Phase::running:
        return true;
    case Phase::finished:
        return lidRestore() == LidRestore::restoring;
    case Phase::setup:
        return m_lidMode.isArmed();
    }
    return false;
}

// A pending end action never runs when the application quits; `done` comes once the run's
// resources, the lid-closed setting last, are given back.
void AppModel::shutdown(std::function<void()> done)
{
    cancelThenAction(true);
    if (m_phase == Phase::running) {
        m_pendingShutdown.append(std::move(done));
        finish(FinishReason::user, true);
        return;
    }
    if (m_phase == Phase::finished && lidRestore() == LidRestore::restoring) {
        m_pendingShutdown.append(std::move(done));
        m_finishQuitting = true; // the restore in progress then starts no countdown
        return;
    }
    if (m_phase == Phase::setup && m_lidMode.isArmed()) {
        m_lidMode.releaseArmed(std::move(done));
        return;
    }
    done();
}
