#pragma once

#include "engine/RunTimer.h"
#include "services/CommandRunner.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct Settings;

// The countdown before the end action, one step a second, and the action itself: at zero the
// power-settings program is run with the end action the settings hold then. A cancel stops it.
class EndActionCountdown : public QObject {
    Q_OBJECT

public:
    static constexpr int seconds = 5;

    struct Seams {
        TimerFactory& timers;
        const Settings& settings;
        // Runs the power-settings program at `program`.
        std::function<CommandResult(const QString& path, const QStringList& args)> run;
        QString program;
        // True while no end action may run at all.
        std::function<bool()> held;
    };

    explicit EndActionCountdown(Seams seams, QObject* parent = nullptr);

    std::optional<int> countdown() const { return m_countdown; }
    bool cancelled() const { return m_cancelled; }

    void begin();
    // silently: the cancel is not shown as one.
    void cancel(bool silently);
    // No countdown and nothing cancelled.
    void reset();

    // Only the snapshot mode sets the countdown directly.
    void snapshotSet(std::optional<int> countdown);

Q_SIGNALS:
    void countdownChanged();
    void cancelledChanged();

private:
    void step();
    void runAction();

    Seams m_seams;
    std::unique_ptr<RunTimer> m_timer;
    std::optional<int> m_countdown;
    bool m_cancelled = false;
};
