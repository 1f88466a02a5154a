#include "engine/PresetLibrary.h"

#include "engine/PresetCommand.h"
#include "model/ConfigFiles.h"
#include "model/L.h"
#include "model/PresetStore.h"

#include <QFileInfo>
#include <QUndoStack>

#include <algorithm>

namespace {

qsizetype indexOfPreset(const QList<UserPreset>& presets, const QUuid& id)
{
    const auto it = std::find_if(presets.cbegin(), presets.cend(), [&](const UserPreset& p) { return p.id == id; });
    return it == presets.cend() ? -1 : it - presets.cbegin();
}

} // namespace

PresetLibrary::PresetLibrary(QObject* parent) : QObject(parent) {}

void PresetLibrary::load()
{
    const auto stored = PresetStore::load<UserPreset>(PresetStore::presetsFile());
    if (!stored)
        return;
    m_presets = UserPreset::withUniqueIds(UserPreset::withoutOldStarters(*stored));
    // Written back at once, so a mended id stays the same from one launch to the next.
    if (m_presets != *stored)
        PresetStore::save(m_presets, PresetStore::presetsFile());
}

void PresetLibrary::setSelected(std::optional<QUuid> id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    Q_EMIT selectedChanged();
}

// With a stack the change goes through a command, whose first redo comes back here without one.
void PresetLibrary::set(const QList<UserPreset>& list, QUndoStack* undo, const QString& actionName)
{
    if (undo) {
        undo->push(new PresetCommand(this, m_presets, list, actionName));
        return;
    }
    if (list != m_presets) {
        m_presets = list;
        Q_EMIT presetsChanged();
    }
    save();
}

// The presets file is written and then read back: the store only logs a failed write, and the
// place where the change was made must be able to say that it was not saved.
void PresetLibrary::save()
{
    const QString path = PresetStore::presetsFile();
    PresetStore::save(m_presets, path);
    const bool saved = ConfigFiles::read(path) == PresetStore::encode(m_presets);
    const std::optional<QString> error =
        saved ? std::nullopt
              : std::optional<QString>(L(QStringLiteral("%@ を保存できませんでした"), QFileInfo(path).fileName()));
    if (error == m_saveError)
        return;
    m_saveError = error;
    Q_EMIT saveErrorChanged();
}

QUuid PresetLibrary::add(const QString& name, const QString& icon, const RunSpec& spec, QUndoStack* undo)
{
    const UserPreset preset{QUuid::createUuid(), name, icon, spec};
    set(QList<UserPreset>{preset} + m_presets, undo, L(QStringLiteral("プリセットの追加")));
    return preset.id;
}

void PresetLibrary::update(const UserPreset& preset, QUndoStack* undo, const QString& actionName)
{
    const qsizetype at = indexOfPreset(m_presets, preset.id);
    if (at < 0)
        return;
    QList<UserPreset> list = m_presets;
    list[at] = preset;
    set(list, undo, actionName);
}

void PresetLibrary::duplicate(const UserPreset& preset, QUndoStack* undo)
{
    const qsizetype at = indexOfPreset(m_presets, preset.id);
    if (at < 0)
        return;
    const UserPreset& original = m_presets[at];
    const QString name = original.name.isEmpty() ? QString() : original.name + L(QStringLiteral(" のコピー"));
    const UserPreset copy{QUuid::createUuid(), name, original.icon, original.spec};
    QList<UserPreset> list = m_presets;
    list.insert(at + 1, copy);
    set(list, undo, L(QStringLiteral("プリセットの複製")));
    setSelected(copy.id);
}

void PresetLibrary::remove(const UserPreset& preset, QUndoStack* undo)
{
    // The preset may be an element of the list that is about to be replaced.
    const QUuid id = preset.id;
    const qsizetype at = indexOfPreset(m_presets, id);
    if (at < 0)
        return;
    QList<UserPreset> list = m_presets;
    list.removeIf([&](const UserPreset& p) { return p.id == id; });
    set(list, undo, L(QStringLiteral("プリセットの削除")));
    if (m_selected != id)
        return;
    if (m_presets.isEmpty())
        setSelected(std::nullopt);
    else
        setSelected(m_presets[std::min(at, m_presets.size() - 1)].id);
}

// Moving up lands right before the target, moving down right after it.
void PresetLibrary::move(const QUuid& id, const QUuid& target, QUndoStack* undo)
{
    const qsizetype from = indexOfPreset(m_presets, id);
    const qsizetype to = indexOfPreset(m_presets, target);
    if (id == target || from < 0 || to < 0)
        return;
    QList<UserPreset> list = m_presets;
    const UserPreset moved = list.takeAt(from);
    list.insert(to, moved);
    set(list, undo, L(QStringLiteral("プリセットの並べ替え")));
}

// An offset of 0 would change nothing and leave an empty step on the undo stack.
void PresetLibrary::move(const QUuid& id, int offset, QUndoStack* undo)
{
    const qsizetype from = indexOfPreset(m_presets, id);
    const qsizetype to = from + offset;
    if (from < 0 || offset == 0 || to < 0 || to >= m_presets.size())
        return;
    QList<UserPreset> list = m_presets;
    list.swapItemsAt(from, to);
    set(list, undo, L(QStringLiteral("プリセットの並べ替え")));
}

void PresetLibrary::snapshotSet(const QList<UserPreset>& presets)
{
    if (presets == m_presets)
        return;
    m_presets = presets;
    Q_EMIT presetsChanged();
}
