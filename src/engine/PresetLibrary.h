#pragma once

#include "model/RunSpec.h"
#include "model/UserPreset.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class QUndoStack;

// The user's presets, in their order, with the one selected in the presets tab and whether the
// last write of the presets file failed. A change given an undo stack goes through a
// PresetCommand; every change is written at once.
class PresetLibrary : public QObject {
    Q_OBJECT

public:
    explicit PresetLibrary(QObject* parent = nullptr);

    const QList<UserPreset>& presets() const { return m_presets; }
    std::optional<QString> saveError() const { return m_saveError; }
    std::optional<QUuid> selected() const { return m_selected; }

    // The stored presets; stored copies of the old built-in starters go, once, and a repeated id
    // is replaced by a fresh one.
    void load();
    void setSelected(std::optional<QUuid> id);

    void set(const QList<UserPreset>& list, QUndoStack* undo, const QString& actionName);
    QUuid add(const QString& name, const QString& icon, const RunSpec& spec, QUndoStack* undo);
    void update(const UserPreset& preset, QUndoStack* undo, const QString& actionName);
    void duplicate(const UserPreset& preset, QUndoStack* undo);
    void remove(const UserPreset& preset, QUndoStack* undo);
    void move(const QUuid& id, const QUuid& target, QUndoStack* undo);
    void move(const QUuid& id, int offset, QUndoStack* undo);

    // Only the snapshot mode sets the list directly (nothing is written).
    void snapshotSet(const QList<UserPreset>& presets);

Q_SIGNALS:
    void presetsChanged();
    void saveErrorChanged();
    void selectedChanged();

private:
    void save();

    QList<UserPreset> m_presets;
    std::optional<QString> m_saveError;
    std::optional<QUuid> m_selected;
};
