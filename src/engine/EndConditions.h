#pragma once

#include "model/ClockReading.h"
#include "model/RunConditions.h"
#include "platform/RunningApps.h"
#include "services/ActivitySampler.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DisplayDimmer;
class PowerAssertions;
class RunNotices;
class SystemWatch;
class ThermalWatch;
struct Settings;

// The conditions of the active run, checked as it goes: the battery floor, waiting without the
// adapter or the external display (while waiting the machine may sleep: the assertions and the
// dimming go), idleness, a lost display, the chip temperature and the watched application.
class EndConditions : public QObject {
    Q_OBJECT

public:
    // What the controller works with; all of it outlives the part.
    struct Seams {
        SystemWatch& watch;
        ThermalWatch& thermal;
        RunNotices& notices;
        PowerAssertions& assertions;
        DisplayDimmer& dimmer;
        const Settings& settings;
        ActivitySampler::Reader counters;
        // True once the watched process has ended.
        std::function<bool(qint32 pid)> processEnded;
    };

    enum class Outcome { unchanged, waitingChanged, batteryFloor };

    explicit EndConditions(Seams seams, QObject* parent = nullptr);

    const RunConditions& conditions() const { return m_conditions; }
    bool onBattery() const { return m_onBattery; }
    std::optional<QString> waitingReason() const { return m_waitingReason; }
    bool isWaiting() const { return m_waitingReason.has_value(); }
    std::optional<QDateTime> idleSince() const { return m_idleSince; }

    // A run with `conditions` that watches `app`, if any.
    void begin(const RunConditions& conditions, const std::optional<RunningApp>& app);
    // Power and displays as they are now. lidHeld: the lid-closed setting keeps the machine awake,
    // which a notice of a lost display tells.
    Outcome evaluate(bool lidHeld);
    // True once the machine has been idle long enough; idleness counts from the first idle sample
    // and one busy sample starts the count again. The hold goes by the elapsed clock; the idle
    // start shown follows the wall clock.
    bool idleHeld(const ClockReading& now);
    // Each tick: the idle start shown moves with a wall clock set since the last one.
    void followWallClock(const ClockReading& now);
    // Each level is told once per run, and again only after the chip has cooled below it.
    void checkTemperature();
    // Dims while the display may dim and the run is not waiting. Where the idle time cannot be
    // read, the log and a notice say so once a run.
    void updateDimming();
    bool watchedAppEnded() const;
    // The run is over: the temperature watch and the waiting go.
    void end();

    // Only the snapshot mode sets the values directly.
    void snapshotSetConditions(const RunConditions& conditions);
    void snapshotSetWaiting(const std::optional<QString>& reason, const std::optional<QDateTime>& idleSince);

Q_SIGNALS:
    void conditionsChanged();
    void onBatteryChanged();
    void waitingReasonChanged();
    void idleSinceChanged();

private:
    void noticeDisplayLoss(bool lidHeld);
    bool batteryFloorReached() const;
    std::optional<QString> waitingReasonNow() const;
    void setWaiting(const std::optional<QString>& reason);
    void showIdleSince(const ClockReading& now);

    Seams m_seams;
    ActivitySampler m_sampler;
    std::optional<RunningApp> m_watchApp;
    bool m_sawExternalDisplay = false;
    int m_thermalSent = 0; // 0 normal, 1 warm, 2 hot
    bool m_thermalWatching = false;
    bool m_toldIdleUnreadable = false;

    RunConditions m_conditions;
    bool m_onBattery = false;
    std::optional<QString> m_waitingReason;
    std::optional<QDateTime> m_idleSince;
    qint64 m_idleSinceMs = 0; // m_idleSince on the elapsed clock
};
