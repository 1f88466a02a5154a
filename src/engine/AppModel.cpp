#include "engine/AppModel.h"

#include "engine/IdleDimmer.h"
#include "engine/LidControl.h"
#include "engine/RunNotices.h"
#include "engine/TouchIDControl.h"
#include "model/ConfigFiles.h"
#include "model/ConfigStore.h"
#include "model/Paths.h"
#include "model/PresetStore.h"
#include "model/TestHooks.h"
#include "model/UntilTime.h"
#include "platform/ProcessInfo.h"
#include "services/LidThermalLog.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"
#include "services/SystemWatch.h"
#include "services/ThermalWatch.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The next moment after `now` whose minute and second are both 0; an hour that a clock change
// skips or repeats counts once, at its first moment.
QDateTime nextFullHour(const QDateTime& now)
{
    std::optional<QDateTime> best;
    for (int hour = 0; hour < 24; ++hour) {
        const auto candidate = UntilTime::nextDate(hour, 0, now);
        if (candidate && (!best || *candidate < *best))
            best = candidate;
    }
    return best.value_or(now.addSecs(3600));
}

} // namespace

AppModel::AppModel(QObject* parent) : AppModel(Services{}, parent) {}

AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent), m_services(withSystemDefaults(std::move(services))), m_fingerprint(*m_services.touchID),
      m_runHistory(*m_services.samples, [this] { return m_settings.historyLimit; }),
      m_lidMode({m_services.lid, m_services.alerts, m_services.watch, m_services.notices, m_services.pid},
                {[this] { return m_phase; }, [this] { return confirmsWithTouchID(); }, [this] { callOnTick(); }}),
      m_assertions(m_services.assertionService), m_dimmer(std::move(m_services.dimmer)),
      m_run(*m_services.timers, currentTime()),
      m_conditions({*m_services.watch, *m_services.thermal, *m_services.notices, m_assertions, *m_dimmer, m_settings,
                    m_services.counters, m_services.processEnded}),
      m_countdown({*m_services.timers, m_settings, m_services.run, m_services.pmsetPath, m_services.endActionHeld})
{
    Q_ASSERT(m_services.alerts);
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
    m_settings = loaded.settings;
    m_runHistory.setLimitTrusted(!loaded.fromUnreadable);
    m_choice = m_settings.lastChoice;
    m_untilTime = nextFullHour(created);
    load();
    installWatchHook();
    closedLog().apply(m_settings);
}

AppModel::~AppModel() = default;

// The parts' changes are the front's published changes, in the order the parts make them.
void AppModel::connectRunParts()
{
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

AppModel::Services AppModel::withSystemDefaults(Services s)
{
    // In UTC: the run's arithmetic then needs no time zone; texts convert for themselves.
    if (!s.clock)
        s.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!s.timers)
        s.timers = &TimerFactory::system();
    if (!s.lid)
        s.lid = &LidControl::system();
    if (!s.touchID)
        s.touchID = &TouchIDControl::system();
    if (!s.watch)
        s.watch = &SystemWatch::shared();
    if (!s.apps)
        s.apps = &RunningApps::shared();
    if (!s.processEnded)
        s.processEnded = [](qint32 pid) { return ProcessInfo::waitForExit(pid, std::chrono::milliseconds(0)); };
    if (!s.notices)
        s.notices = &RunNotices::system();
    if (!s.thermal)
        s.thermal = &ThermalWatch::shared();
    if (!s.samples)
        s.samples = &SampleRecorder::shared();
    if (!s.closedLog)
        s.closedLog = &LidThermalLog::shared();
    if (!s.dimmer)
        s.dimmer = DisplayDimmer::makeSystem();
    if (!s.restoreLeftoverBrightness)
        s.restoreLeftoverBrightness = &IdleDimmer::restoreLeftover;
    if (!s.counters)
        s.counters = &ActivitySampler::systemCounts;
    if (!s.run)
        s.run = [](const QString& path, const QStringList& args) { return runCommand(path, args); };
    if (s.pmsetPath.isEmpty())
        s.pmsetPath = TestHooks::pmsetPath();
    if (!s.endActionHeld)
        s.endActionHeld = &SelfTest::isRequested;
    if (s.pid == 0)
        s.pid = static_cast<qint32>(QCoreApplication::applicationPid());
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
    watch().setOnChange([self = QPointer(this)] {
        if (!self)
            return;
        self->evaluateConditions();
        self->refreshTouchIDAvailability();
    });
}

void AppModel::setSettings(const Settings& settings)
{
    if (settings == m_settings)
        return;
    const Settings previous = m_settings;
    m_settings = settings;
    // A limit the user chose holds, whatever file the earlier one came from.
    if (m_settings.historyLimit != previous.historyLimit)
        m_runHistory.setLimitTrusted(true);
    Q_EMIT settingsChanged();
    ConfigStore::save(m_settings);
    if (m_settings.infoOpenSeconds != previous.infoOpenSeconds ||
        m_settings.infoClosedSeconds != previous.infoClosedSeconds)
        closedLog().apply(m_settings);
}

void AppModel::editSettings(const std::function<void(Settings&)>& edit)
{
    Settings changed = m_settings;
    edit(changed);
    setSettings(changed);
}

void AppModel::setChoice(const QString& choice)
{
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
    m_presetLibrary.setSelected(id);
}

void AppModel::setPhase(Phase phase)
{
    publish(m_phase, phase, &AppModel::phaseChanged);
    callOnPhaseChange();
}

void AppModel::callOnTick()
{
    if (m_onTick)
        m_onTick();
}

void AppModel::callOnPhaseChange()
{
    if (m_onPhaseChange)
        m_onPhaseChange();
}
