#pragma once

#include "engine/RunTimer.h"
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

    // A run from `start`: a timer run ends at `end`, or `seconds` later when none is given.
    void begin(GuardMode mode, const QString& label, const std::optional<QString>& icon, const QDateTime& start,
               qint64 seconds, const std::optional<QDateTime>& end);
    // The timer's seconds go straight to onSecond until end() or until the run is gone: the
    // owner's loop runs every second for the whole run, so no signal stands in between.
    void startTicking(std::function<void()> onSecond);
    // Counts a tick of the run loop; the first is 1.
    int countTick() { return ++m_ticks; }

    void pause(const QDateTime& at);
    void resume(const QDateTime& at);
    // The end warning comes again before the new end.
    void lengthen(double seconds);
    // A warning already sent is not repeated.
    void shorten(double seconds, const QDateTime& now);

    qint64 remaining(const QDateTime& now) const; // seconds left in a timer run, frozen while paused
    qint64 elapsed(const QDateTime& now) const;   // seconds since the start, pauses included
    // The seconds left when the end warning is due now; it is due once per end, never while paused.
    std::optional<qint64> warningDue(const QDateTime& now);
    bool timeUp(const QDateTime& now) const { return !m_paused && remaining(now) == 0; }

    // Stops the clock at `at`.
    void end(const QDateTime& at, FinishReason reason);

    // Whole seconds from `from` to `to`, a started second counting whole; never negative.
    static qint64 secondsUp(const QDateTime& from, const QDateTime& to);

    // Only the snapshot mode sets the values directly, in the order it tells them.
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
    QString m_label;
    std::optional<QString> m_watchIcon;
    qint64 m_guardedSeconds = 0;
    FinishReason m_finishReason = FinishReason::user;
};
