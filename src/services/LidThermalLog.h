#pragma once

#include "services/ClosedSummary.h"
#include "services/ClosedTracker.h"

#include <QObject>

#include <functional>
#include <optional>

class InfoWatch;
class ThermalWatch;
struct Settings;

// The shared log of a run's lid-closed stretches. During a stretch the temperatures are read at the
// lid-closed interval and the information watch pauses; each stretch that ends is handed to the run
// engine and shown until the next one begins. Main thread only.
class LidThermalLog : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<ClosedSummary> last READ last NOTIFY lastChanged)
public:
    struct Options {
        ThermalWatch* thermal = nullptr; // both watches are always given
        InfoWatch* info = nullptr;
        // Milliseconds on a clock that setting the wall clock never moves; the time since boot
        // when none is given.
        std::function<qint64()> elapsedClock;
    };

    static constexpr const char* activityReason = "Tavrel: ふたを閉じているあいだの温度を読む";

    explicit LidThermalLog(Options options, QObject* parent = nullptr);
    ~LidThermalLog() override;

    // The system's log, made by the shell (SystemObjects); for the shell and the modes above it.
    static LidThermalLog& shared();
    static void setShared(LidThermalLog* log); // not owned; nullptr goes back to the system's

    // TAVREL_SNAPSHOT_CLOSED: "seconds, chip, ssd, battery".
    static ClosedSummary parseSnapshot(const QString& value);

    std::optional<ClosedSummary> last() const { return m_last; }
    const ClosedTracker& tracker() const { return m_tracker; }
    bool watching() const { return m_watching; }
    // The reason of the activity held during a stretch. Linux throttles no background timers, so
    // the activity is only this record; it holds no sleep inhibitor (idle sleep stays allowed).
    std::optional<QString> activity() const { return m_activity; }

    // Each tick of a run: gives the stretch that ended at this call.
    std::optional<ClosedSummary> update(bool running, bool lidClosed, const Settings& settings);
    // The same at `nowMs`, read off the same clock by a caller that already has it.
    std::optional<ClosedSummary> update(bool running, bool lidClosed, const Settings& settings, qint64 nowMs);
    // The end of a run: gives the stretch still in progress.
    std::optional<ClosedSummary> finish(const Settings& settings);
    // The sampling intervals of the settings, for both watches.
    void apply(const Settings& settings);

Q_SIGNALS:
    void lastChanged();

private:
    void beginWatching(const Settings& settings);
    void endWatching(const Settings& settings);
    void publish();
    ThermalWatch& thermal() const;
    InfoWatch& info() const;

    Options m_options;
    std::optional<ClosedSummary> m_last;
    ClosedTracker m_tracker;
    bool m_watching = false;
    std::optional<QString> m_activity;
    QMetaObject::Connection m_sink;
};
