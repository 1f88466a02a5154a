#include "engine/AppModel.h"

// Stored specs and the preset list. Not built yet: nothing is applied, started or changed.

std::optional<QString> AppModel::apply(const RunSpec&)
{
    return std::nullopt;
}

void AppModel::start(const RunSpec&) {}

void AppModel::setPresets(const QList<UserPreset>&, QUndoStack*, const QString&) {}

QUuid AppModel::addPreset(const QString&, const QString&, const RunSpec&, QUndoStack*)
{
    return {};
}

void AppModel::newPreset(QUndoStack*) {}

void AppModel::openPresetEditor(std::optional<QUuid>) {}

void AppModel::updatePreset(const UserPreset&, QUndoStack*, const QString&) {}

void AppModel::duplicatePreset(const UserPreset&, QUndoStack*) {}

void AppModel::deletePreset(const UserPreset&, QUndoStack*) {}

void AppModel::movePreset(const QUuid&, const QUuid&, QUndoStack*) {}

void AppModel::movePreset(const QUuid&, int, QUndoStack*) {}
