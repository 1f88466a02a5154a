#pragma once

#include "model/HistoryEntry.h"
#include "model/UserPreset.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The presets ("presets.json", in the user's order) and the history ("history.json", newest first)
// as JSON arrays in the configuration folder. Main thread.
namespace PresetStore {

QString presetsFile();
QString historyFile();

// The whole file decoded as a list of T (UserPreset or HistoryEntry). A file that cannot be read is
// none without a word; one that cannot be decoded is none and logged.
template <typename T> std::optional<QList<T>> load(const QString& path);

// Writes the list whole and atomically; a failure is logged and leaves the old file. A file that
// does not decode as such a list is first kept beside it as "<name>.unreadable", so a damaged file
// is never silently replaced.
template <typename T> void save(const QList<T>& list, const QString& path);

// The text that save writes: pretty-printed, keys sorted, optional fields left out.
template <typename T> QByteArray encode(const QList<T>& list);

} // namespace PresetStore
