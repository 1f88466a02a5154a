#pragma once

#include "engine/ActiveRun.h"
#include "engine/DisplayDimmer.h"
#include "engine/EndActionCountdown.h"
#include "engine/EndConditions.h"
#include "engine/FingerprintSetting.h"
#include "engine/LidClosedMode.h"
#include "engine/PowerAssertions.h"
#include "engine/PresetLibrary.h"
#include "engine/PublishValue.h"
#include "engine/RunHistory.h"
#include "engine/RunTimer.h"
#include "model/AppEntry.h"
#include "model/HistoryEntry.h"
#include "model/RunConditions.h"
#include "model/RunSpec.h"
#include "model/RunState.h"
#include "model/Settings.h"
#include "model/UserPreset.h"
#include "platform/RunningApps.h"
#include "services/ActivitySampler.h"
#include "services/AdminResult.h"
#include "services/ClosedSummary.h"
#include "services/CommandRunner.h"
#include "services/TouchIDSudo.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class LidControl;
class LockFile;
class LidThermalLog;
class PowerAssertionService;
class QUndoStack;
class RunAlerts;
class RunNotices;
class SampleRecorder;
class SystemWatch;
class ThermalWatch;
class TouchIDControl;

// The setup footer: what the start button would start, and whether it can.
struct SetupSummary {
    QString title;
    QString detail;
    bool valid = false;

    bool operator==(const SetupSummary&) const = default;
};

// The one run controller: the setup choices, settings, presets and history, the clock and state of
// the active run, the lid-closed mode, the end-action countdown and the fingerprint setting. Views,
// menus and notification handlers read its published values and call its operations; it reports to
// the shell through three callbacks. Main thread only.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Settings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QString choice READ choice WRITE setChoice NOTIFY choiceChanged)
    Q_PROPERTY(QDateTime untilTime READ untilTime WRITE setUntilTime NOTIFY untilTimeChanged)
    Q_PROPERTY(QString customText READ customText WRITE setCustomText NOTIFY customTextChanged)
    Q_PROPERTY(QList<AppEntry> runningApps READ runningApps NOTIFY runningAppsChanged)
    Q_PROPERTY(std::optional<qint32> watchPID READ watchPID WRITE setWatchPID NOTIFY watchPIDChanged)
    Q_PROPERTY(bool lidGuard READ lidGuard WRITE setLidGuard NOTIFY lidGuardChanged)
    Q_PROPERTY(bool touchIDSudo READ touchIDSudo NOTIFY touchIDSudoChanged)
    Q_PROPERTY(std::optional<bool> touchIDTarget READ touchIDTarget NOTIFY touchIDTargetChanged)
    Q_PROPERTY(bool touchIDWorking READ touchIDWorking NOTIFY touchIDWorkingChanged)
    Q_PROPERTY(std::optional<QString> touchIDError READ touchIDError NOTIFY touchIDErrorChanged)
    Q_PROPERTY(TouchIDSudo::Availability touchIDAvailability READ touchIDAvailability NOTIFY touchIDAvailabilityChanged)
    Q_PROPERTY(QList<UserPreset> presets READ presets NOTIFY presetsChanged)
    Q_PROPERTY(QList<HistoryEntry> history READ history NOTIFY historyChanged)
    Q_PROPERTY(SettingsTab settingsTab READ settingsTab WRITE setSettingsTab NOTIFY settingsTabChanged)
    Q_PROPERTY(std::optional<QUuid> selectedPresetID READ selectedPresetID WRITE setSelectedPresetID NOTIFY
                   selectedPresetIDChanged)
    Q_PROPERTY(std::optional<RunSpec> lastRunSpec READ lastRunSpec NOTIFY lastRunSpecChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)
    Q_PROPERTY(std::optional<QString> busyMessage READ busyMessage NOTIFY busyMessageChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyMessageChanged)
    Q_PROPERTY(GuardMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QDateTime startDate READ startDate NOTIFY startDateChanged)
    Q_PROPERTY(QDateTime endDate READ endDate NOTIFY endDateChanged)
    Q_PROPERTY(double total READ total NOTIFY totalChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(QDateTime pauseStarted READ pauseStarted NOTIFY pauseStartedChanged)
    Q_PROPERTY(QString runLabel READ runLabel NOTIFY runLabelChanged)
    Q_PROPERTY(std::optional<QString> watchIcon READ watchIcon NOTIFY watchIconChanged)
    Q_PROPERTY(bool lidActiveThisRun READ lidActiveThisRun NOTIFY lidActiveThisRunChanged)
    Q_PROPERTY(std::optional<QString> lidReleasedReason READ lidReleasedReason NOTIFY lidReleasedReasonChanged)
    Q_PROPERTY(bool onBattery READ onBattery NOTIFY onBatteryChanged)
    Q_PROPERTY(RunConditions runConditions READ runConditions NOTIFY runConditionsChanged)
    Q_PROPERTY(std::optional<QString> waitingReason READ waitingReason NOTIFY waitingReasonChanged)
    Q_PROPERTY(std::optional<QDateTime> idleSince READ idleSince NOTIFY idleSinceChanged)
    Q_PROPERTY(FinishReason finishReason READ finishReason NOTIFY finishReasonChanged)
    Q_PROPERTY(qint64 guardedSeconds READ guardedSeconds NOTIFY guardedSecondsChanged)
    Q_PROPERTY(LidRestore lidRestore READ lidRestore NOTIFY lidRestoreChanged)
    Q_PROPERTY(std::optional<int> thenCountdown READ thenCountdown NOTIFY thenCountdownChanged)
    Q_PROPERTY(bool thenCancelled READ thenCancelled NOTIFY thenCancelledChanged)

public:
    // The setup choice resolved for a start.
    struct Resolved {
        GuardMode mode = GuardMode::timer;
        qint64 seconds = 0; // the planned length of a timer run; 0 otherwise
        QString label;
        std::optional<RunningApp> app; // the watched application
        std::optional<QDateTime> endDate;
        // An until-time run ends when the wall clock shows its end; the others last their length.
        ActiveRun::EndClock endClock = ActiveRun::EndClock::elapsed;
    };

    // What the controller works with, every seam required: the shell hands in the system's own
    // (src/shell/SystemRunServices), tests their fakes. The controller fetches nothing of its own.
    struct Services {
        std::function<QDateTime()> clock;
        // Milliseconds on a clock that setting the wall clock never moves: how long a run lasts.
        std::function<qint64()> elapsedClock;
        TimerFactory* timers = nullptr;
        RunAlerts* alerts = nullptr;
        PowerAssertionService* assertionService = nullptr;
        // The lock file of this process's run.
        LockFile* lock = nullptr;
        LidControl* lid = nullptr;
        TouchIDControl* touchID = nullptr;
        SystemWatch* watch = nullptr;
        RunningApps* apps = nullptr;
        // True once the watched process has ended.
        std::function<bool(qint32 pid)> processEnded;
        RunNotices* notices = nullptr;
        ThermalWatch* thermal = nullptr;
        SampleRecorder* samples = nullptr;
        LidThermalLog* closedLog = nullptr;
        std::unique_ptr<DisplayDimmer> dimmer;
        // Puts back a brightness that a crash left dimmed.
        std::function<void()> restoreLeftoverBrightness;
        ActivitySampler::Reader counters;
        // Runs the end action's program.
        std::function<CommandResult(const QString& path, const QStringList& args)> run;
        // This process, as the lid-closed watchdog follows it.
        qint32 pid = 0;
        // The power-settings program that the end action's sleep setting runs.
        QString pmsetPath;
        // True while the end action must not run: the self-test never puts the machine to sleep.
        std::function<bool()> endActionHeld;
        // Where "history.json" is read and written: the program keeps a large one off the main
        // thread; tests that look at the file after each change keep it direct.
        RunHistory::Storage historyStorage = RunHistory::Storage::direct;
    };

    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // Published values.
    const Settings& settings() const { return m_settings; }
    QString choice() const { return m_choice; }
    QDateTime untilTime() const { return m_untilTime; }
    QString customText() const { return m_customText; }
    QList<AppEntry> runningApps() const { return m_runningApps; }
    std::optional<qint32> watchPID() const { return m_watchPID; }
    bool lidGuard() const { return m_lidMode.guard(); }
    bool touchIDSudo() const { return m_fingerprint.isEnabled(); }
    std::optional<bool> touchIDTarget() const { return m_fingerprint.target(); }
    bool touchIDWorking() const { return m_fingerprint.isWorking(); }
    std::optional<QString> touchIDError() const { return m_fingerprint.error(); }
    TouchIDSudo::Availability touchIDAvailability() const { return m_fingerprint.availability(); }
    QList<UserPreset> presets() const { return m_presetLibrary.presets(); }
    // Why the last write of the presets file failed; none once a write succeeds.
    std::optional<QString> presetsSaveError() const { return m_presetLibrary.saveError(); }
    QList<HistoryEntry> history() const { return m_runHistory.entries(); }
    SettingsTab settingsTab() const { return m_settingsTab; }
    std::optional<QUuid> selectedPresetID() const { return m_presetLibrary.selected(); }
    std::optional<RunSpec> lastRunSpec() const { return m_lastRunSpec; }
    Phase phase() const { return m_phase; }
    QDateTime now() const { return m_now; }
    std::optional<QString> busyMessage() const { return m_lidMode.busyText(); }
    GuardMode mode() const { return m_run.mode(); }
    QDateTime startDate() const { return m_run.startDate(); }
    QDateTime endDate() const { return m_run.endDate(); }
    double total() const { return m_run.total(); }
    bool paused() const { return m_run.paused(); }
    QDateTime pauseStarted() const { return m_run.pauseStarted(); }
    QString runLabel() const { return m_run.label(); }
    std::optional<QString> watchIcon() const { return m_run.watchIcon(); } // the application's icon name
    bool lidActiveThisRun() const { return m_lidMode.activeThisRun(); }
    std::optional<QString> lidReleasedReason() const { return m_lidMode.releasedReason(); }
    bool onBattery() const { return m_conditions.onBattery(); }
    RunConditions runConditions() const { return m_conditions.conditions(); }
    std::optional<QString> waitingReason() const { return m_conditions.waitingReason(); }
    bool isWaiting() const { return m_conditions.isWaiting(); } // without copying the reason
    std::optional<QDateTime> idleSince() const { return m_conditions.idleSince(); }
    FinishReason finishReason() const { return m_run.finishReason(); }
    qint64 guardedSeconds() const { return m_run.guardedSeconds(); }
    LidRestore lidRestore() const { return m_lidMode.restore(); }
    std::optional<int> thenCountdown() const { return m_countdown.countdown(); }
    bool thenCancelled() const { return m_countdown.cancelled(); }

    // The setup screen's two-way bindings. Every change of the settings is saved.
    void setSettings(const Settings& settings);
    void editSettings(const std::function<void(Settings&)>& edit);
    void setChoice(const QString& choice);
    void setUntilTime(const QDateTime& time);
    void setCustomText(const QString& text);
    void setWatchPID(std::optional<qint32> pid);
    void setSettingsTab(SettingsTab tab);
    void setSelectedPresetID(std::optional<QUuid> id);

    // While busy, the start, lid-closed and fingerprint operations do nothing.
    bool isBusy() const { return m_lidMode.isBusy(); }

    // The shell's callbacks, set once at launch and always called on the main thread.
    void setOnTick(std::function<void()> onTick) { m_onTick = std::move(onTick); }
    void setOnPhaseChange(std::function<void()> onPhaseChange) { m_onPhaseChange = std::move(onPhaseChange); }
    // true: the end-action countdown has just begun.
    void setOnFinished(std::function<void(bool)> onFinished) { m_onFinished = std::move(onFinished); }
    // Shows the settings window on the tab of settingsTab (the preset editor asks for it).
    void setOnShowSettings(std::function<void()> onShowSettings) { m_onShowSettings = std::move(onShowSettings); }

    // Starting a run.
    std::optional<Resolved> resolveChoice(const QDateTime& at) const;
    SetupSummary setupSummary(const QDateTime& at) const;
    void start();
    qint64 remaining() const { return m_run.remaining(m_nowMs); } // seconds left in a timer run
    // Seconds since the run began, pauses and waiting included.
    qint64 elapsed() const { return m_run.elapsed(m_nowMs); }
    void refreshRunningApps();
    void backToSetup();
    void again();

    // The run loop.
    void evaluateConditions();

    // Run controls and finish.
    void togglePause();
    void extend(double seconds = 1800);
    void shorten();
    void finish(FinishReason reason, bool quitting = false);
    void cancelThenAction(bool silently = false);
    // Calls done once the run's resources are given back.
    void shutdown(std::function<void()> done);
    bool needsShutdownWork() const;

    // Lid-closed mode and fingerprint confirmation.
    void setLidGuard(bool on);
    void setLidWhileRunning(bool on);
    void restoreLeftoverLid();
    bool lidOnNow() const { return m_lidMode.isOn(); }
    bool lidGuardStarted() const { return m_lidMode.isHeld(); }
    bool confirmsWithTouchID() const;
    void snapshotSetLidStarted(bool on);
    bool touchIDBlocked() const { return m_fingerprint.isBlocked(); }
    void refreshTouchIDAvailability();
    void refreshTouchIDSudo();
    void setTouchIDSudo(bool on);
    void applyTouchIDSudo(const QString& password);
    void cancelTouchIDSudo();

    // Stored specs and presets; every undo stack may be null (no undo).
    std::optional<QString> apply(const RunSpec& spec);
    void start(const RunSpec& spec);
    void setPresets(const QList<UserPreset>& list, QUndoStack* undo, const QString& actionName);
    QUuid addPreset(const QString& name, const QString& icon, const RunSpec& spec, QUndoStack* undo);
    void newPreset(QUndoStack* undo);
    void openPresetEditor(std::optional<QUuid> id);
    void updatePreset(const UserPreset& preset, QUndoStack* undo, const QString& actionName);
    void duplicatePreset(const UserPreset& preset, QUndoStack* undo);
    void deletePreset(const UserPreset& preset, QUndoStack* undo);
    void movePreset(const QUuid& id, const QUuid& target, QUndoStack* undo);
    void movePreset(const QUuid& id, int offset, QUndoStack* undo);

    // The setup state as a spec, and the history.
    // Snapshot mode only: made-up states for a screen to be drawn. Nothing runs and nothing is
    // saved; the made-up lists stay in memory.
    struct SnapshotRun {
        QDateTime startDate;
        QDateTime endDate;
        double total = 0;
        QDateTime now;
        GuardMode mode = GuardMode::timer;
        QString runLabel;
        std::optional<QString> watchIcon;
        bool paused = false;
        QDateTime pauseStarted;
        std::optional<QString> waitingReason;
        std::optional<QDateTime> idleSince;
        bool lidActive = false;
    };
    struct SnapshotFinished {
        QString runLabel;
        qint64 guardedSeconds = 0;
        FinishReason reason = FinishReason::timeup;
        std::optional<LidRestore> lidRestore;
        RunSpec lastRunSpec;
        std::optional<int> countdown;
    };
    void snapshotSetRunning(const SnapshotRun& run);
    void snapshotSetFinished(const SnapshotFinished& finished);
    void snapshotSetRecords(const QList<UserPreset>& presets, const QList<HistoryEntry>& history);
    void snapshotSetRunConditions(const RunConditions& conditions);
    // The lid-closed switch shown on, nothing armed.
    void snapshotSetLidGuard(bool on) { setLidGuardValue(on); }
    void snapshotSetTouchID(std::optional<bool> target, bool working, const std::optional<QString>& error);

    std::optional<RunSpec> currentSpec() const;
    void recordStart(const RunSpec& spec);
    void recordClosed(const ClosedSummary& summary);
    void recordFinish(qint64 seconds, FinishReason reason);
    void clearHistory();
    void trimHistory();

Q_SIGNALS:
    void settingsChanged();
    void choiceChanged();
    void untilTimeChanged();
    void customTextChanged();
    void runningAppsChanged();
    void watchPIDChanged();
    void lidGuardChanged();
    void touchIDSudoChanged();
    void touchIDTargetChanged();
    void touchIDWorkingChanged();
    void touchIDErrorChanged();
    void touchIDAvailabilityChanged();
    void presetsChanged();
    void presetsSaveErrorChanged();
    void historyChanged();
    void settingsTabChanged();
    void selectedPresetIDChanged();
    void lastRunSpecChanged();
    void phaseChanged();
    void nowChanged();
    void busyMessageChanged();
    void modeChanged();
    void startDateChanged();
    void endDateChanged();
    void totalChanged();
    void pausedChanged();
    void pauseStartedChanged();
    void runLabelChanged();
    void watchIconChanged();
    void lidActiveThisRunChanged();
    void lidReleasedReasonChanged();
    void onBatteryChanged();
    void runConditionsChanged();
    void waitingReasonChanged();
    void idleSinceChanged();
    void finishReasonChanged();
    void guardedSecondsChanged();
    void lidRestoreChanged();
    void thenCountdownChanged();
    void thenCancelledChanged();

private:
    static Services requireComplete(Services services);
    void load();
    void installWatchHook();

    // Assigns a published value and tells its observers when it changed.
    template <typename T, typename U> void publish(T& field, U&& value, void (AppModel::*changed)())
    {
        publishValue(this, field, std::forward<U>(value), changed);
    }
    void setPhase(Phase phase);
    void setLidGuardValue(bool on) { m_lidMode.setGuardValue(on); }
    QDateTime currentTime() const { return m_services.clock(); }
    ClockReading readClock() const { return {m_services.clock(), m_services.elapsedClock()}; }
    // A reading for the running run: a wall clock set since the last one moves its end shown.
    ClockReading readRunClock();
    void setNow(const ClockReading& now);
    void callOnTick();
    void callOnPhaseChange();

    QString trimmedCustomText() const;
    std::optional<Resolved> resolveUntil(const QDateTime& at) const;
    std::optional<Resolved> resolveCustom(const QDateTime& at) const;
    std::optional<Resolved> resolveWatch() const;
    std::optional<SetupSummary> invalidSummary() const;
    bool stopOtherInstance();
    void rememberChoice();
    Resolved resolvedAgain(const Resolved& fallback) const;
    void begin(const Resolved& resolved, bool lid);
    void resetRunState(const Resolved& resolved, bool lid);
    void writeLock();

    // The lid-closed mode's start; the run reaches the mode through it.
    void startWithLid(const Resolved& resolved);

    // The run loop, the run controls and the finish (AppModelLoop.cpp, AppModelControls.cpp).
    void connectRunParts();
    void tickOnce();
    void checkIdle();
    bool runConditionChecks(); // false once a condition has ended the run
    bool checkEnd();           // false once the run has ended
    void sendEndNotice(FinishReason reason);
    void afterFinish();

    // Stored specs and presets (AppModelPresets.cpp).
    void applyLid(bool lid);
    std::optional<QString> applyKind(const RunSpec& spec);
    void applyUntil(const RunSpec& spec);
    std::optional<QString> applyWatch(const RunSpec& spec);
    std::optional<qint32> runningPidOf(const QString& bundleId) const;
    RunSpec defaultPresetSpec() const;

    LockFile& lock() const { return *m_services.lock; }
    SystemWatch& watch() const { return *m_services.watch; }
    SampleRecorder& samples() const { return *m_services.samples; }
    LidThermalLog& closedLog() const { return *m_services.closedLog; }

    Services m_services;
    FingerprintSetting m_fingerprint;
    RunHistory m_runHistory;
    PresetLibrary m_presetLibrary;
    LidClosedMode m_lidMode;

    // Published, in the order the screens think of them.
    Settings m_settings;
    QString m_choice;
    QDateTime m_untilTime;
    QString m_customText;
    QList<AppEntry> m_runningApps;
    std::optional<qint32> m_watchPID;
    SettingsTab m_settingsTab = SettingsTab::general;
    std::optional<RunSpec> m_lastRunSpec;
    Phase m_phase = Phase::setup;
    QDateTime m_now;

    // Plain state.
    qint64 m_nowMs = 0;                   // `now` on the elapsed clock
    std::optional<RunSpec> m_pendingSpec; // recorded in the history when the run begins
    std::function<void()> m_onTick;
    std::function<void()> m_onPhaseChange;
    std::function<void(bool)> m_onFinished;
    std::function<void()> m_onShowSettings;
    QList<std::function<void()>> m_pendingShutdown;
    PowerAssertions m_assertions;
    std::unique_ptr<DisplayDimmer> m_dimmer;
    ActiveRun m_run;            // the clock of the active run
    EndConditions m_conditions; // what the run waits for or ends at, checked as it goes
    EndActionCountdown m_countdown;
    bool m_finishQuitting = false; // the last finish happens because the application quits
};
