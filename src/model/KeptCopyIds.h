#pragma once

#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <optional>

// The ids that the kept-aside copies of a file ("<name>.unreadable" and on) still name, so that
// their sample files stay. A damaged copy may be gigabytes, so each copy is read once: what was
// found is remembered in a small file of our own beside it ("<base>-kept-ids.json", 0600), by the
// copy's name, size and time of change, and read again only when one of these changed.
namespace KeptCopyIds {

QString rememberedFile(const QString& path);
// Every id named in the copies of `path` when each copy is remembered as it is now; none while a
// copy is still to be read, and while one cannot be read whole (no regular file, not to be opened).
// Reads no copy.
std::optional<QSet<QUuid>> remembered(const QString& path);
// Every id named in any copy of `path`: reads the copies not remembered as they are now, and
// remembers what it found. May take long: off the main thread. `stop`, once set, ends the reading
// early; a copy not read whole is not remembered.
QSet<QUuid> of(const QString& path, const std::atomic_bool* stop = nullptr);
// Reads one copy whole for the ids it names; none when it could not be read (or was stopped).
std::optional<QSet<QUuid>> scan(const QString& copyPath, const std::atomic_bool* stop = nullptr);

} // namespace KeptCopyIds
