/*
 * Joins the parts of a guarded run behind one object that passes their change signals on as its
 * own. The constructor checks the services, builds the parts from them, connects the signals and
 * only then reads settings, presets and history. Settings changes are announced, stored and passed
 * to the closed log in setSettings(), while the smaller setters publish one value each. Clock
 * readings come in through readRunClock(), which lets the run follow a wall clock that was set,
 * and setNow() spreads them to the conditions and listeners.
 */
#include "engine/AppModel.h"

#include "model/ConfigFiles.h"
#include "model/ConfigStore.h"
#include "model/Paths.h"
#include "model/PresetStore.h"
#include "model/UntilTime.h"
#include "services/LidThermalLog.h"
#include "services/SampleStore.h"
#include "services/SystemWatch.h"

#include <QPointer>

namespace {

// The next moment after `now` whose minute and second are both 0; an hour that a clock change
// skips or repeats counts once, at its first moment.
QDateTime nextFullHour(const QDateTime& now)
{
    // Tries every hour of the day and keeps the earliest answer: at 14:20, 15:00 wins over 16:00
    // and over tomorrow's 14:00. Hours for which UntilTime gives no date are passed over.
    std::optional<QDateTime> best;
    for (int hour = 0; hour < 24; ++hour) {
        const auto candidate = UntilTime::nextDate(hour, 0, now);
        if (candidate && (!best || *candidate < *best))
            best = candidate;
    }
    // Reached without a candidate only when all 24 hours gave none; the result is then simply an
    // hour from now, not a full hour.
    return best.value_or(now.addSecs(3600));
}

} // namespace

// The lambdas read the history limit and the phase when they are called, so the parts see current
// values rather than those at construction. The dimmer is moved out of m_services, so later code
// must use m_dimmer.
AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent), m_services(requireComplete(std::move(services))), m_fingerprint(*m_services.touchID),
      m_runHistory(
          *m_services.samples, [this] { return m_settings.historyLimit; }, m_services.historyStorage),
      m_lidMode({m_services.lid, m_services.alerts, m_services.watch, m_services.notices, m_services.pid},
                {[this] { return m_phase; }, [this] { return confirmsWithTouchID(); }, [this] { callOnTick(); }}),
      m_assertions(*m_services.assertionService), m_dimmer(std::move(m_services.dimmer)),
      m_run(*m_services.timers, currentTime()),
      m_conditions({*m_services.watch, *m_services.thermal, *m_services.notices, m_assertions, *m_dimmer, m_settings,
                    m_services.counters, m_services.processEnded}),
      m_countdown({*m_services.timers, m_settings, m_services.run, m_services.pmsetPath, m_services.endActionHeld})
{
    // The run's own creation time is reused instead of reading the clock again, so m_now, the
    // run's dates and the suggested end time all start from one moment.
    const QDateTime created = m_run.startDate();
    m_now = created;
    connectRunParts();
    connect(&m_lidMode, &LidClosedMode::busyTextChanged, this, &AppModel::busyMessageChanged);
    connect(&m_lidMode, &LidClosedMode::guardChanged, this, &AppModel::lidGuardChanged);
    connect(&m_lidMode, &LidClosedMode::activeThisRunChanged, this, &AppModel::lidActiveThisRunChanged);
    connect(&m_lidMode, &LidClosedMode::releasedReasonChanged, this, &AppModel::lidReleasedReasonChanged);
    connect(&m_lidMode, &LidClosedMode::restoreChanged, this, &AppModel::lidRestoreChanged);
    connect(&m_runHistory, &RunHistory::changed, this, &AppModel::historyChanged);
    connect(&m_presetLibrary, &PresetLibrary::presetsChanged, this, &AppModel::presetsChanged);
    connect(&m_presetLibrary, &PresetLibrary::saveErrorChanged, this, &AppModel::presetsSaveErrorChanged);
    connect(&m_presetLibrary, &PresetLibrary::selectedChanged, this, &AppModel::selectedPresetIDChanged);
    connect(&m_fingerprint, &FingerprintSetting::enabledChanged, this, &AppModel::touchIDSudoChanged);
    connect(&m_fingerprint, &FingerprintSetting::targetChanged, this, &AppModel::touchIDTargetChanged);
    connect(&m_fingerprint, &FingerprintSetting::workingChanged, this, &AppModel::touchIDWorkingChanged);
    connect(&m_fingerprint, &FingerprintSetting::errorChanged, this, &AppModel::touchIDErrorChanged);
    connect(&m_fingerprint, &FingerprintSetting::availabilityChanged, this, &AppModel::touchIDAvailabilityChanged);
    m_services.restoreLeftoverBrightness();
    const ConfigStore::Loaded loaded = ConfigStore::loadChecked();
    // Assigned directly, because setSettings() would write the file back straight after reading
    // it.
    m_settings = loaded.settings;
    // Must come before load() reads the history, so that the history knows by then whether its
    // limit comes from settings that could be read.
    m_runHistory.setLimitTrusted(!loaded.fromUnreadable);
    m_choice = m_settings.lastChoice;
    m_untilTime = nextFullHour(created);
    load();
    installWatchHook();
    // setSettings() applies the intervals only when one of them changes, so the loaded ones have
    // to be applied here.
    closedLog().apply(m_settings);
}

AppModel::~AppModel() = default;

// The parts' changes are the front's published changes, in the order the parts make them.
void AppModel::connectRunParts()
{
    // These connections run directly, inside the part's own method. A listener to modeChanged
    // during ActiveRun::begin() can therefore still see the previous run's dates and total.
    connect(&m_run, &ActiveRun::modeChanged, this, &AppModel::modeChanged);
    connect(&m_run, &ActiveRun::startDateChanged, this, &AppModel::startDateChanged);
    connect(&m_run, &ActiveRun::endDateChanged, this, &AppModel::endDateChanged);
    connect(&m_run, &ActiveRun::totalChanged, this, &AppModel::totalChanged);
    connect(&m_run, &ActiveRun::pausedChanged, this, &AppModel::pausedChanged);
    connect(&m_run, &ActiveRun::pauseStartedChanged, this, &AppModel::pauseStartedChanged);
    connect(&m_run, &ActiveRun::labelChanged, this, &AppModel::runLabelChanged);
    connect(&m_run, &ActiveRun::watchIconChanged, this, &AppModel::watchIconChanged);
    connect(&m_run, &ActiveRun::guardedSecondsChanged, this, &AppModel::guardedSecondsChanged);
    connect(&m_run, &ActiveRun::finishReasonChanged, this, &AppModel::finishReasonChanged);
    connect(&m_conditions, &EndConditions::onBatteryChanged, this, &AppModel::onBatteryChanged);
    connect(&m_conditions, &EndConditions::conditionsChanged, this, &AppModel::runConditionsChanged);
    connect(&m_conditions, &EndConditions::waitingReasonChanged, this, &AppModel::waitingReasonChanged);
    connect(&m_conditions, &EndConditions::idleSinceChanged, this, &AppModel::idleSinceChanged);
    connect(&m_countdown, &EndActionCountdown::countdownChanged, this, &AppModel::thenCountdownChanged);
    connect(&m_countdown, &EndActionCountdown::cancelledChanged, this, &AppModel::thenCancelledChanged);
}

AppModel::Services AppModel::requireComplete(Services s)
{
    // Called from the initializer list, before any part dereferences a service. The check works
    // only in builds with Qt's assertions on, and a newly added service needs its own term here.
    Q_ASSERT_X(s.clock && s.elapsedClock && s.timers && s.alerts && s.assertionService && s.lock && s.lid &&
                   s.touchID && s.watch && s.apps && s.processEnded && s.notices && s.thermal && s.samples &&
                   s.closedLog && s.dimmer && s.restoreLeftoverBrightness && s.counters && s.run && s.pid > 0 &&
                   !s.pmsetPath.isEmpty() && s.endActionHeld,
               "AppModel", "every seam is handed in");
    return s;
}

// The stored presets and history. Stored copies of the old built-in starters go, once.
void AppModel::load()
{
    m_presetLibrary.load();
    m_runHistory.load();
    ConfigFiles::removeStaleTemporaries(Paths::configDir());
    ConfigFiles::removeStaleTemporaries(SampleStore::dir());
}

void AppModel::installWatchHook()
{
    // The watch holds this callback and may outlive the model. The QPointer is null once the model
    // is gone, and a late change then does nothing.
    watch().setOnChange([self = QPointer(this)] {
        if (!self)
            return;
        self->evaluateConditions();
        self->refreshTouchIDAvailability();
    });
}

void AppModel::setSettings(const Settings& settings)
{
    // Equal settings cause neither a signal nor a write to the file.
    if (settings == m_settings)
        return;
    // Kept because the comparisons below need the old limit and intervals after m_settings has
    // been overwritten.
    const Settings previous = m_settings;
    m_settings = settings;
    // A limit the user chose holds, whatever file the earlier one came from.
    if (m_settings.historyLimit != previous.historyLimit)
        m_runHistory.setLimitTrusted(true);
    Q_EMIT settingsChanged();
    // Saves the member, not the argument: if a listener to settingsChanged changed the settings
    // again, the newer values are the ones written here.
    ConfigStore::save(m_settings);
    if (m_settings.infoOpenSeconds != previous.infoOpenSeconds ||
        m_settings.infoClosedSeconds != previous.infoClosedSeconds)
        closedLog().apply(m_settings);
}

void AppModel::editSettings(const std::function<void(Settings&)>& edit)
{
    // Working on a copy turns several edited fields into one signal and one save, and an edit that
    // changes nothing ends in setSettings() without effect.
    Settings changed = m_settings;
    edit(changed);
    setSettings(changed);
}

void AppModel::setChoice(const QString& choice)
{
    // Only the current choice changes; m_settings.lastChoice, which supplied the first value, is
    // left alone.
    publish(m_choice, choice, &AppModel::choiceChanged);
}

void AppModel::setUntilTime(const QDateTime& time)
{
    publish(m_untilTime, time, &AppModel::untilTimeChanged);
}

void AppModel::setCustomText(const QString& text)
{
    publish(m_customText, text, &AppModel::customTextChanged);
}

void AppModel::setWatchPID(std::optional<qint32> pid)
{
    publish(m_watchPID, pid, &AppModel::watchPIDChanged);
}

void AppModel::setSettingsTab(SettingsTab tab)
{
    publish(m_settingsTab, tab, &AppModel::settingsTabChanged);
}

void AppModel::setSelectedPresetID(std::optional<QUuid> id)
{
    // The library holds the selection, and its selectedChanged comes back as this object's
    // selectedPresetIDChanged.
    m_presetLibrary.setSelected(id);
}

void AppModel::setPhase(Phase phase)
{
    publish(m_phase, phase, &AppModel::phaseChanged);
    // The hook runs after m_phase is set, so it finds the new phase. It is called on each
    // setPhase(), even with the phase already held.
    callOnPhaseChange();
}

ClockReading AppModel::readRunClock()
{
    // The phase is tested first, so outside a running phase the run's stored offset is not
    // touched. A run that ends by the wall clock returns false, since its end date stays and the
    // lock is still right.
    const ClockReading now = readClock();
    // The lock tells other instances the end on the wall clock.
    if (m_phase == Phase::running && m_run.followWallClock(now))
        writeLock();
    return now;
}

void AppModel::setNow(const ClockReading& now)
{
    // The elapsed time and the conditions are brought up to date before nowChanged, so its
    // listeners find all three at the same moment.
    m_nowMs = now.elapsedMs;
    m_conditions.followWallClock(now);
    publish(m_now, now.wall, &AppModel::nowChanged);
}

void AppModel::callOnTick()
{
    // The hook is optional. The lid mode is given this call too, so the hook can also run when the
    // lid mode asks for it.
    if (m_onTick)
        m_onTick();
}

void AppModel::callOnPhaseChange()
{
    if (m_onPhaseChange)
        m_onPhaseChange();
}
