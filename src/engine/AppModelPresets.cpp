#include "engine/AppModel.h"

#include "engine/PresetCommand.h"
#include "engine/RunAlerts.h"
#include "model/DurationOption.h"
#include "model/Edition.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/RawValue.h"

#include <QUndoStack>

#include <algorithm>

// Stored specs back into the setup state, and the preset list with undo. After launch these are the
// only writers of the presets file.

namespace {

qsizetype indexOfPreset(const QList<UserPreset>& presets, const QUuid& id)
{
    const auto it = std::find_if(presets.cbegin(), presets.cend(), [&](const UserPreset& p) { return p.id == id; });
    return it == presets.cend() ? -1 : it - presets.cbegin();
}

const QString presetIcon = QStringLiteral("coffee");

} // namespace

std::optional<QString> AppModel::apply(const RunSpec& spec)
{
    editSettings([&](Settings& s) { s.preventDisplaySleep = spec.preventDisplay; });
    if (spec.preventDisplay) {
        editSettings([&](Settings& s) { s.dimWhenIdle = spec.dimMinutes.has_value(); });
        if (spec.dimMinutes)
            editSettings([&](Settings& s) { s.dimMinutes = *spec.dimMinutes; });
    }
    editSettings(
        [&](Settings& s) { s.thenAction = fromRawValue<ThenAction>(spec.thenAction).value_or(ThenAction::none); });
    applyLid(spec.lid);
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
        if (app.bundleId == bundleId && !m_services.processEnded(app.pid))
            return app.pid;
    }
    return std::nullopt;
}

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
    if (m_phase == Phase::finished)
        backToSetup();
    if (const auto message = apply(spec)) {
        m_services.alerts->info(L(QStringLiteral("始められませんでした")), *message);
        return;
    }
    start();
}

// With a stack the change goes through a command, whose first redo comes back here without one.
void AppModel::setPresets(const QList<UserPreset>& list, QUndoStack* undo, const QString& actionName)
{
    if (undo) {
        undo->push(new PresetCommand(this, m_presets, list, actionName));
        return;
    }
    publish(m_presets, list, &AppModel::presetsChanged);
    savePresets();
}

QUuid AppModel::addPreset(const QString& name, const QString& icon, const RunSpec& spec, QUndoStack* undo)
{
    const UserPreset preset{QUuid::createUuid(), name, icon, spec};
    setPresets(QList<UserPreset>{preset} + m_presets, undo, L(QStringLiteral("プリセットの追加")));
    return preset.id;
}

void AppModel::newPreset(QUndoStack* undo)
{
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
    else if (!m_selectedPresetID && !m_presets.isEmpty())
        setSelectedPresetID(m_presets.first().id);
    if (m_onShowSettings)
        m_onShowSettings();
}

void AppModel::updatePreset(const UserPreset& preset, QUndoStack* undo, const QString& actionName)
{
    const qsizetype at = indexOfPreset(m_presets, preset.id);
    if (at < 0)
        return;
    QList<UserPreset> list = m_presets;
    list[at] = preset;
    setPresets(list, undo, actionName);
}

void AppModel::duplicatePreset(const UserPreset& preset, QUndoStack* undo)
{
    const qsizetype at = indexOfPreset(m_presets, preset.id);
    if (at < 0)
        return;
    const UserPreset& original = m_presets[at];
    const QString name = original.name.isEmpty() ? QString() : original.name + L(QStringLiteral(" のコピー"));
    const UserPreset copy{QUuid::createUuid(), name, original.icon, original.spec};
    QList<UserPreset> list = m_presets;
    list.insert(at + 1, copy);
    setPresets(list, undo, L(QStringLiteral("プリセットの複製")));
    setSelectedPresetID(copy.id);
}

void AppModel::deletePreset(const UserPreset& preset, QUndoStack* undo)
{
    const qsizetype at = indexOfPreset(m_presets, preset.id);
    if (at < 0)
        return;
    QList<UserPreset> list = m_presets;
    list.removeIf([&](const UserPreset& p) { return p.id == preset.id; });
    setPresets(list, undo, L(QStringLiteral("プリセットの削除")));
    if (m_selectedPresetID != preset.id)
        return;
    if (m_presets.isEmpty())
        setSelectedPresetID(std::nullopt);
    else
        setSelectedPresetID(m_presets[std::min(at, m_presets.size() - 1)].id);
}

// Moving up lands right before the target, moving down right after it.
void AppModel::movePreset(const QUuid& id, const QUuid& target, QUndoStack* undo)
{
    const qsizetype from = indexOfPreset(m_presets, id);
    const qsizetype to = indexOfPreset(m_presets, target);
    if (id == target || from < 0 || to < 0)
        return;
    QList<UserPreset> list = m_presets;
    const UserPreset moved = list.takeAt(from);
    list.insert(to, moved);
    setPresets(list, undo, L(QStringLiteral("プリセットの並べ替え")));
}

// An offset of 0 would change nothing and leave an empty step on the undo stack.
void AppModel::movePreset(const QUuid& id, int offset, QUndoStack* undo)
{
    const qsizetype from = indexOfPreset(m_presets, id);
    const qsizetype to = from + offset;
    if (from < 0 || offset == 0 || to < 0 || to >= m_presets.size())
        return;
    QList<UserPreset> list = m_presets;
    list.swapItemsAt(from, to);
    setPresets(list, undo, L(QStringLiteral("プリセットの並べ替え")));
}
