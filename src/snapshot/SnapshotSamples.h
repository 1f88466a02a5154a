#pragma once

#include "model/HistoryEntry.h"
#include "model/UserPreset.h"

#include <QDateTime>
#include <QList>

// The made-up presets and history entries the screens of the snapshot mode show.
namespace SnapshotSamples {

QList<UserPreset> presets();
QList<HistoryEntry> history(const QDateTime& now);
// The spec of the first sample preset: 90 minutes, display kept on, no end action.
RunSpec meetingSpec();

} // namespace SnapshotSamples
