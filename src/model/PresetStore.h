#pragma once

#include "model/HistoryEntry.h"
#include "model/UserPreset.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <optional>

// The presets ("presets.json", in the user's order) and the history ("history.json", newest first)
// as JSON arrays in the configuration folder. Keeps no state: any thread, one caller per file at a
// time (the history's writes also take a lock, for the other instances).
namespace PresetStore {

QString presetsFile();
QString historyFile();

// The whole file decoded as a list of T (UserPreset or HistoryEntry). A file that cannot be read is
// none without a word; one that cannot be decoded is none and logged. `stop`, once set, ends a long
// decoding early with none, without a word.
template <typename T> std::optional<QList<T>> load(const QString& path, const std::atomic_bool* stop = nullptr);

// Writes the list whole and atomically; a failure is logged and leaves the old file. A file that
// does not decode as such a list (or is too large for one) is first kept beside it as
// "<name>.unreadable" (then "-2" and on), so a damaged file is never silently replaced.
template <typename T> void save(const QList<T>& list, const QString& path);

// The history as another instance may have written it meanwhile: under a lock, the file is read
// again and this instance's changes from `before` to `after` are laid over it by entry id, so no
// instance removes an entry that it did not trim or clear itself. Its new entries first, at most `limit`.
struct SavedHistory {
    QList<HistoryEntry> entries; // the list written, or `after` when the file could not be read
    bool stored = false;         // the file now holds `entries` whole
};

// A reading of the history that the next write may use in place of decoding the file again (a large
// one takes seconds), while the file still holds the same bytes: its first entries, how many it
// had, and a digest of its text.
struct ReadHistory {
    std::optional<QList<HistoryEntry>> entries; // the first `keep`; none: absent, unreadable or stopped
    qsizetype total = 0;
    qsizetype bytes = 0;
    size_t digest = 0;
};
ReadHistory loadHistory(const QString& path, qsizetype keep, const std::atomic_bool* stop = nullptr);

SavedHistory saveHistory(const QList<HistoryEntry>& before, const QList<HistoryEntry>& after, int limit,
                         const QString& path, const ReadHistory* read = nullptr);

// The text that save writes: pretty-printed, keys sorted, optional fields left out.
template <typename T> QByteArray encode(const QList<T>& list);

} // namespace PresetStore
