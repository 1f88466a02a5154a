/*
 * Loads a stored RunSpec into the settings and the setup state, starts it from there, and forwards
 * edits of the preset list to m_presetLibrary. A stored spec has no start path of its own:
 * start(spec) checks it, applies it and then calls the ordinary start(), which resolves the choice
 * as if the user had made it. Applying a spec therefore replaces what the setup showed before.
 */
#include "engine/AppModel.h"

#include "engine/RunAlerts.h"
#include "model/DurationOption.h"
#include "model/Edition.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/RawValue.h"

#include <algorithm>

// Stored specs back into the setup state, and the preset list with undo. After launch these are the
// only writers of the presets file.

namespace {

const QString presetIcon = QStringLiteral("coffee");

} // namespace

// Returns a message when the spec cannot be started, which happens only for a watched app that is
// not running. The settings written before that point stay changed.
std::optional<QString> AppModel::apply(const RunSpec& spec)
{
    editSettings([&](Settings& s) { s.preventDisplaySleep = spec.preventDisplay; });
    if (spec.preventDisplay) {
        // Dimming is touched only when the display is kept on. A spec that lets the display sleep
        // leaves the user's dimming settings as they were.
        editSettings([&](Settings& s) { s.dimWhenIdle = spec.dimMinutes.has_value(); });
        if (spec.dimMinutes)
            editSettings([&](Settings& s) { s.dimMinutes = *spec.dimMinutes; });
    }
    // A stored word that matches no ThenAction becomes none, so an unknown value runs no end
    // action.
    editSettings(
        [&](Settings& s) { s.thenAction = fromRawValue<ThenAction>(spec.thenAction).value_or(ThenAction::none); });
    applyLid(spec.lid);
    // A spec without conditions clears them, otherwise those of an earlier setup would silently
    // apply to this run.
    editSettings([&](Settings& s) { s.conditions = spec.conditions.value_or(RunConditions()); });
    return applyKind(spec);
}

// The mode itself is armed later, by the start.
void AppModel::applyLid(bool lid)
{
    if (lid) {
        setLidGuardValue(Edition::hasLid);
        return;
    }
    // A lid mode already started during setup is switched off through setLidGuard, which hands the
    // change to m_lidMode, before the value itself is cleared.
    if (lidGuardStarted() && m_phase == Phase::setup)
        setLidGuard(false);
    setLidGuardValue(false);
}

std::optional<QString> AppModel::applyKind(const RunSpec& spec)
{
    switch (spec.kind) {
    case RunSpec::Kind::duration:
        setChoice(spec.durationKey.value_or(DurationOption::defaultKey));
        return std::nullopt;
    case RunSpec::Kind::until:
        applyUntil(spec);
        setChoice(OtherChoice::until);
        return std::nullopt;
    case RunSpec::Kind::custom:
        // The length goes back as text because resolveCustom and currentSpec both read the typed
        // text, not a number.
        setCustomText(Fmt::compact(spec.customSeconds.value_or(0)));
        setChoice(OtherChoice::custom);
        return std::nullopt;
    case RunSpec::Kind::watch:
        return applyWatch(spec);
    case RunSpec::Kind::infinite:
        setChoice(OtherChoice::infinite);
        return std::nullopt;
    }
    return std::nullopt;
}

// Today at the stored time, even when that has passed: resolving the choice moves it on.
void AppModel::applyUntil(const RunSpec& spec)
{
    if (!spec.untilHour || !spec.untilMinute)
        return;
    const QTime time(*spec.untilHour, *spec.untilMinute);
    const QDateTime today(currentTime().toLocalTime().date(), time);
    // An hour such as 25 gives an invalid QTime; the earlier until time then stays, although
    // applyKind still selects the until choice.
    if (time.isValid() && today.isValid())
        setUntilTime(today);
}

std::optional<QString> AppModel::applyWatch(const RunSpec& spec)
{
    refreshRunningApps();
    setChoice(OtherChoice::watch);
    if (const auto pid = runningPidOf(spec.appBundleID.value_or(QString()))) {
        setWatchPID(pid);
        return std::nullopt;
    }
    // Clearing the process id keeps an app chosen earlier from being watched in place of the one
    // the spec names.
    setWatchPID(std::nullopt);
    return L(QStringLiteral("%@ が起動していません。起動してから、もう一度クリックしてください"),
             spec.appName.value_or(L(QStringLiteral("アプリ"))));
}

// The first running application with that bundle id that has not ended.
std::optional<qint32> AppModel::runningPidOf(const QString& bundleId) const
{
    if (bundleId.isEmpty())
        return std::nullopt;
    for (const RunningApp& app : m_services.apps->applications()) {
        // An application can still be listed after its process has ended, so the search goes on to
        // another instance with the same bundle id.
        if (app.bundleId == bundleId && !m_services.processEnded(app.pid))
            return app.pid;
    }
    return std::nullopt;
}

// Does nothing during a run or while busy. Otherwise the order is range check, return to setup,
// apply, start; a failure at the check leaves the settings untouched, one in apply does not.
void AppModel::start(const RunSpec& spec)
{
    if (m_phase == Phase::running || isBusy())
        return;
    // Checked before anything of it reaches the settings.
    if (!spec.isInRange(currentTime())) {
        m_services.alerts->info(L(QStringLiteral("始められませんでした")),
                                L(QStringLiteral("保存されている設定に、使えない値があります。")));
        return;
    }
    // start() accepts only the setup phase, so a finished run has to be left first.
    if (m_phase == Phase::finished)
        backToSetup();
    if (const auto message = apply(spec)) {
        m_services.alerts->info(L(QStringLiteral("始められませんでした")), *message);
        return;
    }
    start();
}

void AppModel::setPresets(const QList<UserPreset>& list, QUndoStack* undo, const QString& actionName)
{
    m_presetLibrary.set(list, undo, actionName);
}

QUuid AppModel::addPreset(const QString& name, const QString& icon, const RunSpec& spec, QUndoStack* undo)
{
    return m_presetLibrary.add(name, icon, spec, undo);
}

void AppModel::newPreset(QUndoStack* undo)
{
    // currentSpec is empty for unreadable typed text, for example; the new preset then begins with
    // the default spec.
    const QUuid id = addPreset(QString(), presetIcon, currentSpec().value_or(defaultPresetSpec()), undo);
    setSelectedPresetID(id);
}

// An hour, with the display and end action of the settings.
RunSpec AppModel::defaultPresetSpec() const
{
    RunSpec spec;
    spec.kind = RunSpec::Kind::duration;
    spec.durationKey = DurationOption::defaultKey;
    spec.preventDisplay = m_settings.preventDisplaySleep;
    spec.thenAction = rawValue(m_settings.thenAction);
    // Unlike currentSpec, this never takes over the lid guard or the conditions of the settings.
    spec.lid = false;
    if (m_settings.display() == DisplayChoice::dim)
        spec.dimMinutes = m_settings.dimMinutes;
    return spec;
}

void AppModel::openPresetEditor(std::optional<QUuid> id)
{
    setSettingsTab(SettingsTab::presets);
    if (id)
        setSelectedPresetID(id);
    else if (!selectedPresetID() && !presets().isEmpty())
        setSelectedPresetID(presets().first().id);
    if (m_onShowSettings)
        m_onShowSettings();
}

void AppModel::updatePreset(const UserPreset& preset, QUndoStack* undo, const QString& actionName)
{
    m_presetLibrary.update(preset, undo, actionName);
}

void AppModel::duplicatePreset(const UserPreset& preset, QUndoStack* undo)
{
    m_presetLibrary.duplicate(preset, undo);
}

void AppModel::deletePreset(const UserPreset& preset, QUndoStack* undo)
{
    m_presetLibrary.remove(preset, undo);
}

void AppModel::movePreset(const QUuid& id, const QUuid& target, QUndoStack* undo)
{
    m_presetLibrary.move(id, target, undo);
}

void AppModel::movePreset(const QUuid& id, int offset, QUndoStack* undo)
{
    m_presetLibrary.move(id, offset, undo);
}
