#pragma once

#include "model/NotifyEvent.h"
#include "model/RunState.h"

#include <QDateTime>
#include <QString>

#include <optional>

class RunNotices;
struct Settings;

// One notice of the run engine, for this computer and the phone. Its event decides, by the user's
// settings, where it may go.
struct RunNotice {
    NotifyEvent event = NotifyEvent::waiting;
    QString text;     // the desktop text; also the phone body unless phoneBody is set
    QString category; // empty: a notice without buttons
    QString phoneTitle;
    std::optional<QString> phoneBody;
    int priority = 3;

    // To the desktop when the event is one of settings.macEvents, then to the phone when push is on
    // and the event is one of settings.phoneEvents.
    void send(const Settings& settings, RunNotices& sink) const;

    static RunNotice endWarning(qint64 remaining, const QDateTime& end);
    static RunNotice lidPutBack(const QString& reason);
    // lidHeld: the lid-closed setting still keeps the machine awake with its lid closed.
    static RunNotice externalDisplayLost(bool lidHeld);
    static RunNotice waitingBegins(const QString& reason);
    static RunNotice waitingEnds();
    static RunNotice chipTemperature(qint64 celsius, bool hot);
    // The run dims when idle, but this desktop does not tell how long the user has been idle.
    static RunNotice idleUnreadable();
    // None for a stop by the user.
    static std::optional<RunNotice> finished(FinishReason reason, const QString& runLabel, qint64 batteryFloor);
};
