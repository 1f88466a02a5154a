#include "engine/ActiveRun.h"

#include "engine/PublishValue.h"
#include "model/Tuning.h"

#include <algorithm>
#include <cmath>

ActiveRun::ActiveRun(TimerFactory& timers, const QDateTime& created, QObject* parent)
    : QObject(parent), m_timers(timers), m_startDate(created), m_endDate(created), m_pauseStarted(created)
{
}

void ActiveRun::begin(GuardMode mode, const QString& label, const std::optional<QString>& icon, const QDateTime& start,
                      qint64 seconds, const std::optional<QDateTime>& end)
{
    publishValue(this, m_mode, mode, &ActiveRun::modeChanged);
    publishValue(this, m_label, label, &ActiveRun::labelChanged);
    publishValue(this, m_startDate, start, &ActiveRun::startDateChanged);
    // A local end time is taken as the moment it names: comparing with a local time costs a
    // time-zone lookup at every tick.
    const QDateTime endDate = end ? end->toUTC() : start.addSecs(seconds);
    publishValue(this, m_endDate, endDate, &ActiveRun::endDateChanged);
    // A timer run's total is the true distance from the start to its end.
    const double total = mode == GuardMode::timer ? start.msecsTo(endDate) / 1000.0 : static_cast<double>(seconds);
    publishValue(this, m_total, total, &ActiveRun::totalChanged);
    publishValue(this, m_paused, false, &ActiveRun::pausedChanged);
    m_warned = false;
    m_ticks = 0;
    publishValue(this, m_watchIcon, icon, &ActiveRun::watchIconChanged);
}

void ActiveRun::startTicking(std::function<void()> onSecond)
{
    // The handle is ours, so the timer stops with the run and never fires for a run that is gone.
    m_timer = m_timers.start(std::chrono::seconds(1), std::move(onSecond));
}

void ActiveRun::pause(const QDateTime& at)
{
    publishValue(this, m_pauseStarted, at, &ActiveRun::pauseStartedChanged);
    publishValue(this, m_paused, true, &ActiveRun::pausedChanged);
}

void ActiveRun::resume(const QDateTime& at)
{
    moveEnd(m_pauseStarted.msecsTo(at) / 1000.0);
    publishValue(this, m_paused, false, &ActiveRun::pausedChanged);
}

void ActiveRun::lengthen(double seconds)
{
    moveEnd(seconds);
    m_warned = false;
}

void ActiveRun::shorten(double seconds, const QDateTime& now)
{
    moveEnd(-seconds);
    if (m_endDate > now)
        return;
    publishValue(this, m_endDate, now.addSecs(shortestEndSeconds), &ActiveRun::endDateChanged);
    publishValue(this, m_total, m_startDate.msecsTo(m_endDate) / 1000.0, &ActiveRun::totalChanged);
}

void ActiveRun::moveEnd(double seconds)
{
    publishValue(this, m_endDate, m_endDate.addMSecs(std::llround(seconds * 1000)), &ActiveRun::endDateChanged);
    publishValue(this, m_total, m_total + seconds, &ActiveRun::totalChanged);
}

qint64 ActiveRun::remaining(const QDateTime& now) const
{
    return secondsUp(m_paused ? m_pauseStarted : now, m_endDate);
}

qint64 ActiveRun::elapsed(const QDateTime& now) const
{
    const qint64 ms = m_startDate.msecsTo(now);
    return ms <= 0 ? 0 : ms / 1000;
}

std::optional<qint64> ActiveRun::warningDue(const QDateTime& now)
{
    // Once warned the clock is not read again until the end moves.
    if (m_warned || m_paused)
        return std::nullopt;
    const qint64 left = remaining(now);
    if (left < 1 || left > Tuning::warnBefore)
        return std::nullopt;
    m_warned = true;
    return left;
}

void ActiveRun::end(const QDateTime& at, FinishReason reason)
{
    m_timer.reset();
    publishValue(this, m_guardedSeconds, std::max<qint64>(0, m_startDate.msecsTo(at) / 1000),
                 &ActiveRun::guardedSecondsChanged);
    publishValue(this, m_finishReason, reason, &ActiveRun::finishReasonChanged);
}

qint64 ActiveRun::secondsUp(const QDateTime& from, const QDateTime& to)
{
    const qint64 ms = from.msecsTo(to);
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

void ActiveRun::snapshotSetDates(const QDateTime& start, const QDateTime& end, double total)
{
    publishValue(this, m_startDate, start, &ActiveRun::startDateChanged);
    publishValue(this, m_endDate, end, &ActiveRun::endDateChanged);
    publishValue(this, m_total, total, &ActiveRun::totalChanged);
}

void ActiveRun::snapshotSetShown(GuardMode mode, const QString& label, const std::optional<QString>& icon, bool paused,
                                 const QDateTime& pauseStarted)
{
    publishValue(this, m_mode, mode, &ActiveRun::modeChanged);
    publishValue(this, m_label, label, &ActiveRun::labelChanged);
    publishValue(this, m_watchIcon, icon, &ActiveRun::watchIconChanged);
    publishValue(this, m_paused, paused, &ActiveRun::pausedChanged);
    publishValue(this, m_pauseStarted, pauseStarted, &ActiveRun::pauseStartedChanged);
}

void ActiveRun::snapshotSetFinished(const QString& label, qint64 guardedSeconds, FinishReason reason)
{
    publishValue(this, m_label, label, &ActiveRun::labelChanged);
    publishValue(this, m_guardedSeconds, guardedSeconds, &ActiveRun::guardedSecondsChanged);
    publishValue(this, m_finishReason, reason, &ActiveRun::finishReasonChanged);
}
