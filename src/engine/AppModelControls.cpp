#include "engine/AppModel.h"

#include "engine/RunNotice.h"
#include "model/L.h"
#include "model/Tuning.h"
#include "services/LidThermalLog.h"
#include "services/LockFile.h"
#include "services/SampleRecorder.h"

#include <QPointer>

#include <utility>

// Pause, extend, shorten, finish with the end action, and quitting.

// The assertions stay held while paused.
void AppModel::togglePause()
{
    if (m_phase != Phase::running || !m_run.isTimed())
        return;
    const ClockReading t = readRunClock();
    if (m_run.paused()) {
        m_run.resume(t);
        writeLock();
    } else {
        m_run.pause(t);
    }
    setNow(t);
    callOnTick();
}

void AppModel::extend(double seconds)
{
    if (m_phase != Phase::running || !m_run.isTimed())
        return;
    const ClockReading t = readRunClock();
    m_run.lengthen(seconds);
    writeLock();
    setNow(t);
    callOnTick();
}

// A warning not sent yet comes with the next tick.
void AppModel::shorten()
{
    if (m_phase != Phase::running || !m_run.isTimed())
        return;
    const ClockReading t = readRunClock();
    m_run.shorten(Tuning::adjustStep, t);
    writeLock();
    setNow(t);
    callOnTick();
}

// Gives back every resource of the run, records it and, once the lid-closed setting is back,
// offers the end action. A second call finds the run over and does nothing.
void AppModel::finish(FinishReason reason, bool quitting)
{
    if (m_phase != Phase::running)
        return;
    m_assertions.release();
    m_dimmer->restore();
    m_run.end(readClock().elapsedMs, reason);
    if (const auto summary = closedLog().finish(m_settings))
        recordClosed(*summary);
    recordFinish(m_run.guardedSeconds(), reason);
    samples().end();
    lock().clearIfMine();
    m_conditions.end();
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
    if (const auto notice =
            RunNotice::finished(reason, m_run.label(), m_conditions.conditions().batteryFloor.value_or(0)))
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
    const bool started = m_run.finishReason() != FinishReason::user && m_settings.thenAction != ThenAction::none;
    if (started)
        m_countdown.begin();
    if (m_onFinished)
        m_onFinished(started);
}

void AppModel::cancelThenAction(bool silently)
{
    m_countdown.cancel(silently);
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
