#pragma once

#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>

// The ids that the kept-aside copies of a file ("<name>.unreadable" and on) still name, so that
// their sample files stay. A damaged copy may be gigabytes, so each copy is read once: what was
// found is remembered in a small file of our own beside it ("<base>-kept-ids.json", 0600), by the
// copy's name, size and time of change, and read again only when one of these changed.
// A copy that does not read as a history (cut short, zeros, nested deeper than any reader, any other
// JSON value, an element that is no entry) may have named any run: while it stays, nothing is to be
// pruned. The ids still seen in it stay remembered after it was changed or removed.
namespace KeptCopyIds {

QString rememberedFile(const QString& path);

struct Known {
    QSet<QUuid> ids; // named by the copies, and seen in damaged copies that are gone
    // Every copy is remembered as it is now and was read whole: pruning may go on, keeping `ids`.
    bool complete = true;
    // What is remembered matches the copies as they are now: `of` has nothing to do.
    bool current = true;

    bool operator==(const Known&) const = default;
};
// What is remembered of the copies of `path`. Reads no copy. With `among`, `ids` holds only those
// in it: a record of many runs costs no more than a reading of its text.
Known remembered(const QString& path, const QSet<QUuid>* among = nullptr);
// Every id named in any copy of `path`, and seen in damaged copies that are gone: reads the copies
// not remembered as they are now, and remembers what it found. May take long: off the main thread.
// `stop`, once set, ends the reading early; a copy not read to its end is not remembered, and
// nothing is written. Of the ids of damaged copies that are gone, those that `stillNeeded` gives
// stay remembered (all without it); it is asked at most once.
QSet<QUuid> of(const QString& path, const std::atomic_bool* stop = nullptr,
               const std::function<QSet<QUuid>()>& stillNeeded = {});

struct Scanned {
    QSet<QUuid> ids;
    // One history as the application loads it, every element an entry, of a size that a file of
    // ours can have.
    bool whole = false;
};
// Reads one copy to its end for the ids in its text; none when it could not be read (or was stopped).
std::optional<Scanned> scan(const QString& copyPath, const std::atomic_bool* stop = nullptr);

} // namespace KeptCopyIds
