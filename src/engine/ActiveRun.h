#pragma once

#include "engine/RunTimer.h"
#include "model/ClockReading.h"
#include "model/RunState.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The clock of the active run: its kind, label and icon, start, end and planned length, the pause,
// lengthening and shortening, the end warning, and once it is over how long it guarded and why it
// ended. A pause moves the end by its length on resume. While the run goes, a one-second timer
// calls its owner every second.
//
// Lengths, pauses and the guarded time go by the elapsed clock, so setting the wall clock neither
// stretches nor cuts a run; the end shown follows the wall clock (wall now + remaining). Only a run
// until a time of day keeps its end on the wall clock.
class ActiveRun : public QObject {
    Q_OBJECT

public:
    // Shortening never ends a run sooner than this from now.
    static constexpr qint64 shortestEndSeconds = 60;

    ActiveRun(TimerFactory& timers, const QDateTime& created, QObject* parent = nullptr);

    GuardMode mode() const { return m_mode; }
    bool isTimed() const { return m_mode == GuardMode::timer; }
    QDateTime startDate() const { return m_startDate; }
    QDateTime endDate() const { return m_endDate; }
    double total() const { return m_total; }
    bool paused() const { return m_paused; }
    QDateTime pauseStarted() const { return m_pauseStarted; }
    QString label() const { return m_label; }
    std::optional<QString> watchIcon() const { return m_watchIcon; }
    qint64 guardedSeconds() const { return m_guardedSeconds; }
    FinishReason finishReason() const { return m_finishReason; }

    // How a timer run's end keeps to the clocks when the wall clock is set.
    enum class EndClock {
        elapsed, // it lasts its length: the end shown moves with the wall clock
        wall,    // it ends when the wall clock shows the end: the length changes instead
    };

    // A wall clock set by less than this is not told from the two clocks' reading apart.
    static constexpr qint64 clockSetMs = 1000;

    // A run from `start`: a timer run ends at `end`, or `seconds` later when none is given.
    void begin(GuardMode mode, const QString& label, const std::optional<QString>& icon, const ClockReading& start,
               qint64 seconds, const std::optional<QDateTime>& end, EndClock endClock = EndClock::elapsed);
    // Takes in a wall clock set since the last reading; true when the end shown moved.
    bool followWallClock(const ClockReading& now);
    // The timer's seconds go straight to onSecond until end() or until the run is gone: the
    // owner's loop runs every second for the whole run, so no signal stands in between.
    void startTicking(std::function<void()> onSecond);
    // Counts a tick of the run loop; the first is 1.
    int countTick() { return ++m_ticks; }

    void pause(const ClockReading& at);
    void resume(const ClockReading& at);
    // The end warning comes again before the new end.
    void lengthen(double seconds);
    // A warning already sent is not repeated.
    void shorten(double seconds, const ClockReading& now);

    // The times below take the elapsed clock's milliseconds.
    qint64 remaining(qint64 nowMs) const; // seconds left in a timer run, frozen while paused
    qint64 elapsed(qint64 nowMs) const;   // seconds since the start, pauses included
    // The seconds left when the end warning is due now; it is due once per end, never while paused.
    std::optional<qint64> warningDue(qint64 nowMs);
    bool timeUp(qint64 nowMs) const { return !m_paused && remaining(nowMs) == 0; }

    // Stops the clock at `atMs`.
    void end(qint64 atMs, FinishReason reason);

    // Whole seconds from `from` to `to`, a started second counting whole; never negative.
    static qint64 secondsUp(const QDateTime& from, const QDateTime& to);

    // Only the snapshot mode sets the values directly, in the order it tells them; its elapsed
    // clock reads the wall clock's milliseconds since 1970.
    void snapshotSetDates(const QDateTime& start, const QDateTime& end, double total);
    void snapshotSetShown(GuardMode mode, const QString& label, const std::optional<QString>& icon, bool paused,
                          const QDateTime& pauseStarted);
    void snapshotSetFinished(const QString& label, qint64 guardedSeconds, FinishReason reason);

Q_SIGNALS:
    void modeChanged();
    void startDateChanged();
    void endDateChanged();
    void totalChanged();
    void pausedChanged();
    void pauseStartedChanged();
    void labelChanged();
    void watchIconChanged();
    void guardedSecondsChanged();
    void finishReasonChanged();

private:
    void moveEnd(double seconds);
    static qint64 wholeSecondsUp(qint64 ms);

    TimerFactory& m_timers;
    std::unique_ptr<RunTimer> m_timer;
    int m_ticks = 0;
    bool m_warned = false;

    GuardMode m_mode = GuardMode::timer;
    QDateTime m_startDate;
    QDateTime m_endDate;
    double m_total = 0;
    bool m_paused = false;
    QDateTime m_pauseStarted;
    // On the elapsed clock.
    qint64 m_startMs = 0;
    qint64 m_endMs = 0;
    qint64 m_pauseStartedMs = 0;
    qint64 m_wallOffsetMs = 0; // wall clock minus elapsed clock, as last taken in
    EndClock m_endClock = EndClock::elapsed;
    QString m_label;
    std::optional<QString> m_watchIcon;
    qint64 m_guardedSeconds = 0;
    FinishReason m_finishReason = FinishReason::user;
};
