#pragma once

#include "engine/LidSteps.h"
#include "engine/PublishValue.h"
#include "model/RunState.h"
#include "services/AdminResult.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class LidControl;
class RunAlerts;
class RunNotices;
class SystemWatch;
struct Settings;

// The lid-closed mode: the switch of the setup screen and the setting it arms before a run, the
// setting a run holds, starting and releasing it during the run, noticing when somebody else put
// it back, and putting it back after the run or after an earlier launch. One step at a time runs
// through LidSteps; the run itself is reached only through the hooks and the continuations given.
class LidClosedMode : public QObject {
    Q_OBJECT

public:
    struct Services {
        LidControl* lid = nullptr;
        RunAlerts* alerts = nullptr;
        SystemWatch* watch = nullptr;
        RunNotices* notices = nullptr;
        qint32 pid = 0; // the process the lid-closed watchdog follows
    };
    // What the mode asks of the run.
    struct Hooks {
        std::function<Phase()> phase;
        std::function<bool()> confirmsWithTouchID;
        // A step of a running run began or ended: the shell redraws.
        std::function<void()> changed;
    };
    // Begins the run, holding the setting when `lid`.
    using Begin = std::function<void(bool lid)>;

    LidClosedMode(Services services, Hooks hooks, QObject* parent = nullptr);

    bool guard() const { return m_guard; } // the switch as shown
    bool activeThisRun() const { return m_activeThisRun; }
    std::optional<QString> releasedReason() const { return m_releasedReason; }
    LidRestore restore() const { return m_restore; }
    std::optional<QString> busyText() const { return m_steps.busyText(); }
    bool isBusy() const { return m_steps.isBusy(); }
    bool isArmed() const { return m_armed; }
    // The running run holds the setting and nobody put it back.
    bool isOn() const { return m_started && !m_releasedReason; }
    // This instance holds the setting, armed or for a run.
    bool isHeld() const { return m_started || m_armed; }

    // The setup screen's switch: on arms the setting at once, off puts an armed one back.
    void setGuard(bool on);
    // Only shows the switch; nothing is armed or put back.
    void setGuardValue(bool on) { publish(m_guard, on, &LidClosedMode::guardChanged); }

    // A start from the setup screen with the switch as it is. `beginNow` is called, if at all, before
    // this returns; `beginAfterPrompt` once the administrator's prompt has applied the setting (or
    // the user goes on without it after a failure).
    void startRun(const Begin& beginNow, Begin beginAfterPrompt);
    // The run begins, holding the setting or not.
    void beginRun(bool lid);
    // Puts back, unverified, a setting that nobody holds (a run that could not begin, for one).
    void putBackUnheld();
    // The running screen's switch.
    void setWhileRunning(bool on);
    // Every few ticks of a run.
    void checkSetting(const Settings& settings);
    // The run has ended: true when it held the setting, which then waits for restoreAfterRun.
    bool endRun();
    // Puts back the setting the run held; `restored` comes once it is, unless a later run ended meanwhile.
    void restoreAfterRun(std::function<void()> restored);
    // Back on the setup screen: the switch off, no restore to show.
    void resetForSetup();
    // A setting left behind by an earlier launch.
    void restoreLeftover();
    // Quitting on the setup screen with the setting armed: `done` once it is put back.
    void releaseArmed(std::function<void()> done);

    // Only the snapshot mode fakes a run's state this way.
    void snapshotSetStarted(bool on) { m_started = on; }
    void snapshotSetActive(bool on);
    void snapshotSetRestore(LidRestore restore) { publish(m_restore, restore, &LidClosedMode::restoreChanged); }

Q_SIGNALS:
    void guardChanged();
    void activeThisRunChanged();
    void releasedReasonChanged();
    void restoreChanged();
    void busyTextChanged();

private:
    template <typename T, typename U> void publish(T& field, U&& value, void (LidClosedMode::*changed)())
    {
        publishValue(this, field, std::forward<U>(value), changed);
    }
    void setHeldThisRun(bool on);
    QString rightsText() const;
    void disarm();
    void armFinished(quint64 token, const AdminResult& result);
    void armForStart(const Begin& beginNow, Begin beginAfterPrompt);
    void startFinished(quint64 token, const Begin& begin, const AdminResult& result);
    void putBackOvertakenStart(const AdminResult& result);
    void releaseWhileRunning();
    void releasedWhileRunning(quint64 token, bool ok);
    void startWhileRunning();
    void startedWhileRunning(quint64 token, const AdminResult& result);
    void restoredAfterRun(quint64 token, quint64 run, bool ok, const std::function<void()>& restored);
    void leftoverRestored(quint64 token, const AdminResult& result);
    void tellRun() const;

    Services m_services;
    Hooks m_hooks;
    LidSteps m_steps;
    bool m_guard = false;
    bool m_activeThisRun = false;
    std::optional<QString> m_releasedReason;
    LidRestore m_restore = LidRestore::notUsed;
    bool m_started = false;  // this run holds the setting
    bool m_armed = false;    // applied from the setup screen, before any run
    quint64 m_runsEnded = 0; // tells the restore after one run from that after a later one
};
