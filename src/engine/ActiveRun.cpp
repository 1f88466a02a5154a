/*
 * Keeps a run in two forms: milliseconds on the elapsed clock, from which the remaining and
 * elapsed times are worked out, and dates with a total, handed to publishValue with their change
 * signals. begin() sets both forms and the offset between the clocks, which followWallClock()
 * later compares with. A pause only notes its moment; resuming, lengthening and shortening shift
 * both forms through moveEnd(). end() drops the timer and fixes the guarded time.
 */
#include "engine/ActiveRun.h"

#include "engine/PublishValue.h"
#include "model/Tuning.h"

#include <cmath>
#include <cstdlib>

// The three dates start as the creation time, so they are valid dates before the first begin().
ActiveRun::ActiveRun(TimerFactory& timers, const QDateTime& created, QObject* parent)
    : QObject(parent), m_timers(timers), m_startDate(created), m_endDate(created), m_pauseStarted(created)
{
}

namespace {

// Constant while both clocks run alike, so a jump means the wall clock was set: 10,000 ms against
// 4,000 gives 6,000, and one minute forward gives 66,000.
qint64 wallOffset(const ClockReading& r)
{
    return r.wall.toMSecsSinceEpoch() - r.elapsedMs;
}

} // namespace

void ActiveRun::begin(GuardMode mode, const QString& label, const std::optional<QString>& icon,
                      const ClockReading& start, qint64 seconds, const std::optional<QDateTime>& end, EndClock endClock)
{
    publishValue(this, m_mode, mode, &ActiveRun::modeChanged);
    publishValue(this, m_label, label, &ActiveRun::labelChanged);
    publishValue(this, m_startDate, start.wall, &ActiveRun::startDateChanged);
    // A local end time is taken as the moment it names: comparing with a local time costs a
    // time-zone lookup at every tick.
    const QDateTime endDate = end ? end->toUTC() : start.wall.addSecs(seconds);
    publishValue(this, m_endDate, endDate, &ActiveRun::endDateChanged);
    // The length is measured once between wall times and then laid on the elapsed clock. An end
    // before the start gives a negative length, and remaining() is 0 from the first reading.
    const qint64 lengthMs = start.wall.msecsTo(endDate);
    m_startMs = start.elapsedMs;
    m_endMs = start.elapsedMs + lengthMs;
    m_wallOffsetMs = wallOffset(start);
    m_endClock = endClock;
    // A timer run's total is the true distance from the start to its end.
    const double total = mode == GuardMode::timer ? lengthMs / 1000.0 : static_cast<double>(seconds);
    publishValue(this, m_total, total, &ActiveRun::totalChanged);
    publishValue(this, m_paused, false, &ActiveRun::pausedChanged);
    // Left over from an earlier run, the flag would suppress this run's warning.
    m_warned = false;
    m_ticks = 0;
    publishValue(this, m_watchIcon, icon, &ActiveRun::watchIconChanged);
}

bool ActiveRun::followWallClock(const ClockReading& now)
{
    const qint64 offset = wallOffset(now);
    const qint64 setBy = offset - m_wallOffsetMs;
    // The stored offset stays as it is below the threshold, so slow drift adds up and is taken in
    // once it reaches a full second.
    if (std::abs(setBy) < clockSetMs)
        return false;
    m_wallOffsetMs = offset;
    if (m_endClock == EndClock::wall) {
        // The same end on the wall clock is now nearer or farther.
        m_endMs -= setBy;
        // Set forward by an hour, setBy is 3,600,000 and the total loses 3,600 s. The end date has
        // not moved, hence false.
        publishValue(this, m_total, m_total - setBy / 1000.0, &ActiveRun::totalChanged);
        return false;
    }
    publishValue(this, m_endDate, m_endDate.addMSecs(setBy), &ActiveRun::endDateChanged);
    return true;
}

void ActiveRun::startTicking(std::function<void()> onSecond)
{
    // The handle is ours, so the timer stops with the run and never fires for a run that is gone.
    m_timer = m_timers.start(std::chrono::seconds(1), std::move(onSecond));
}

void ActiveRun::pause(const ClockReading& at)
{
    // The end stays put for now; remaining() counts from this moment instead of the current one. A
    // second call during a pause would forget the part already paused.
    m_pauseStartedMs = at.elapsedMs;
    publishValue(this, m_pauseStarted, at.wall, &ActiveRun::pauseStartedChanged);
    publishValue(this, m_paused, true, &ActiveRun::pausedChanged);
}

void ActiveRun::resume(const ClockReading& at)
{
    // Paused at 100,000 ms and resumed at 160,500, the end moves by 60.5 s.
    moveEnd((at.elapsedMs - m_pauseStartedMs) / 1000.0);
    publishValue(this, m_paused, false, &ActiveRun::pausedChanged);
}

void ActiveRun::lengthen(double seconds)
{
    moveEnd(seconds);
    m_warned = false;
}

void ActiveRun::shorten(double seconds, const ClockReading& now)
{
    moveEnd(-seconds);
    if (m_endMs > now.elapsedMs)
        return;
    // With 300 s left, shortening by 600 puts the end 300 s into the past. It is set to 60 s from
    // now instead, and the total is measured afresh from the start.
    m_endMs = now.elapsedMs + shortestEndSeconds * 1000;
    publishValue(this, m_endDate, now.wall.addSecs(shortestEndSeconds), &ActiveRun::endDateChanged);
    publishValue(this, m_total, (m_endMs - m_startMs) / 1000.0, &ActiveRun::totalChanged);
}

void ActiveRun::moveEnd(double seconds)
{
    // Rounded once, so that the elapsed end and the shown date move by the same milliseconds.
    const qint64 ms = std::llround(seconds * 1000);
    m_endMs += ms;
    publishValue(this, m_endDate, m_endDate.addMSecs(ms), &ActiveRun::endDateChanged);
    publishValue(this, m_total, m_total + seconds, &ActiveRun::totalChanged);
}

qint64 ActiveRun::remaining(qint64 nowMs) const
{
    // Rounding up keeps timeUp() false until the end is really reached: 1 ms left still counts as
    // 1 s.
    return wholeSecondsUp(m_endMs - (m_paused ? m_pauseStartedMs : nowMs));
}

qint64 ActiveRun::elapsed(qint64 nowMs) const
{
    const qint64 ms = nowMs - m_startMs;
    return ms <= 0 ? 0 : ms / 1000;
}

std::optional<qint64> ActiveRun::warningDue(qint64 nowMs)
{
    // Once warned the clock is not read again until the end moves.
    if (m_warned || m_paused)
        return std::nullopt;
    const qint64 left = remaining(nowMs);
    // A range rather than an exact second, so a late tick cannot skip the warning. At 0 the run is
    // over and there is nothing left to warn of.
    if (left < 1 || left > Tuning::warnBefore)
        return std::nullopt;
    m_warned = true;
    return left;
}

void ActiveRun::end(qint64 atMs, FinishReason reason)
{
    m_timer.reset();
    publishValue(this, m_guardedSeconds, elapsed(atMs), &ActiveRun::guardedSecondsChanged);
    publishValue(this, m_finishReason, reason, &ActiveRun::finishReasonChanged);
}

qint64 ActiveRun::secondsUp(const QDateTime& from, const QDateTime& to)
{
    return wholeSecondsUp(from.msecsTo(to));
}

qint64 ActiveRun::wholeSecondsUp(qint64 ms)
{
    // 1 ms and 1,000 ms both give 1, 1,001 ms gives 2.
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

void ActiveRun::snapshotSetDates(const QDateTime& start, const QDateTime& end, double total)
{
    publishValue(this, m_startDate, start, &ActiveRun::startDateChanged);
    publishValue(this, m_endDate, end, &ActiveRun::endDateChanged);
    publishValue(this, m_total, total, &ActiveRun::totalChanged);
    m_startMs = start.toMSecsSinceEpoch();
    m_endMs = end.toMSecsSinceEpoch();
    // Both clocks read the same here, so the offset of such a reading is 0 and followWallClock()
    // sees no change.
    m_wallOffsetMs = 0;
}

void ActiveRun::snapshotSetShown(GuardMode mode, const QString& label, const std::optional<QString>& icon, bool paused,
                                 const QDateTime& pauseStarted)
{
    publishValue(this, m_mode, mode, &ActiveRun::modeChanged);
    publishValue(this, m_label, label, &ActiveRun::labelChanged);
    publishValue(this, m_watchIcon, icon, &ActiveRun::watchIconChanged);
    publishValue(this, m_paused, paused, &ActiveRun::pausedChanged);
    publishValue(this, m_pauseStarted, pauseStarted, &ActiveRun::pauseStartedChanged);
    // On the same scale as m_endMs, so remaining() shows the right frozen time when paused is set.
    m_pauseStartedMs = pauseStarted.toMSecsSinceEpoch();
}

void ActiveRun::snapshotSetFinished(const QString& label, qint64 guardedSeconds, FinishReason reason)
{
    publishValue(this, m_label, label, &ActiveRun::labelChanged);
    publishValue(this, m_guardedSeconds, guardedSeconds, &ActiveRun::guardedSecondsChanged);
    publishValue(this, m_finishReason, reason, &ActiveRun::finishReasonChanged);
}
