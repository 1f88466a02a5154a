#include "engine/AppModel.h"

#include "engine/LidControl.h"
#include "engine/RunNotice.h"
#include "model/L.h"
#include "model/Tuning.h"
#include "services/LidThermalLog.h"
#include "services/LockFile.h"
#include "services/SampleRecorder.h"

#include <QPointer>

#include <utility>

// Pause, extend, shorten, finish with the end action, and quitting.

namespace {

QString restoringText()
{
    return L(QStringLiteral("閉じたときの設定を元に戻しています…"));
}

} // namespace

// The assertions stay held while paused.
void AppModel::togglePause()
{
    if (m_phase != Phase::running || !m_run.isTimed())
        return;
    const QDateTime t = currentTime();
    if (m_run.paused()) {
        m_run.resume(t);
        writeLock();
    } else {
        m_run.pause(t);
    }
    publish(m_now, t, &AppModel::nowChanged);
    callOnTick();
}

void AppModel::extend(double seconds)
{
    if (m_phase != Phase::running || !m_run.isTimed())
        return;
    m_run.lengthen(seconds);
    writeLock();
    publish(m_now, currentTime(), &AppModel::nowChanged);
    callOnTick();
}

// A warning not sent yet comes with the next tick.
void AppModel::shorten()
{
    if (m_phase != Phase::running || !m_run.isTimed())
        return;
    const QDateTime t = currentTime();
    m_run.shorten(Tuning::adjustStep, t);
    writeLock();
    publish(m_now, t, &AppModel::nowChanged);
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
    m_run.end(currentTime(), reason);
    if (const auto summary = closedLog().finish(m_settings))
        recordClosed(*summary);
    recordFinish(m_run.guardedSeconds(), reason);
    samples().end();
    LockFile::clearIfMine();
    m_conditions.end();
    if (!quitting)
        sendEndNotice(reason);
    ++m_finishCount;
    m_finishQuitting = quitting;
    const bool wasLid = std::exchange(m_lidStarted, false);
    publish(m_lidRestore, wasLid ? LidRestore::restoring : LidRestore::notUsed, &AppModel::lidRestoreChanged);
    setPhase(Phase::finished);
    if (wasLid)
        restoreLidAfterRun();
    else
        afterFinish();
}

void AppModel::sendEndNotice(FinishReason reason)
{
    if (const auto notice =
            RunNotice::finished(reason, m_run.label(), m_conditions.conditions().batteryFloor.value_or(0)))
        notice->send(m_settings, *m_services.notices);
}

void AppModel::restoreLidAfterRun()
{
    const quint64 token = beginLidOperation(restoringText());
    const quint64 finish = m_finishCount;
    m_services.lid->release(false, [self = QPointer(this), token, finish](bool ok) {
        if (self)
            self->lidRestoredAfterRun(token, finish, ok);
    });
}

// The busy text goes only when it is still this restore's; a restore of an earlier run changes
// nothing of the present one.
void AppModel::lidRestoredAfterRun(quint64 token, quint64 finish, bool ok)
{
    endLidOperation(token);
    if (finish != m_finishCount || m_phase != Phase::finished || m_lidRestore != LidRestore::restoring)
        return;
    publish(m_lidRestore, ok ? LidRestore::restored : LidRestore::failed, &AppModel::lidRestoreChanged);
    afterFinish();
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
        return m_lidRestore == LidRestore::restoring;
    case Phase::setup:
        return m_lidArmed;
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
    if (m_phase == Phase::finished && m_lidRestore == LidRestore::restoring) {
        m_pendingShutdown.append(std::move(done));
        m_finishQuitting = true; // the restore in progress then starts no countdown
        return;
    }
    if (m_phase == Phase::setup && m_lidArmed) {
        m_lidArmed = false;
        const quint64 token = beginLidOperation(restoringText());
        m_services.lid->release(false, [self = QPointer(this), token, done = std::move(done)](bool) {
            if (self)
                self->endLidOperation(token);
            done();
        });
        return;
    }
    done();
}
