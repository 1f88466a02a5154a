#pragma once

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The ids that the kept-aside copies of a file ("<name>.unreadable" and on) still name, so that
// their sample files stay. A damaged copy may be gigabytes, so each copy is read once: what was
// found is remembered in a small file of our own beside it ("<base>-kept-ids.json", 0600), by the
// copy's name, size and time of change, and read again only when one of these changed. Main thread.
namespace KeptCopyIds {

QString rememberedFile(const QString& path);
// Every id named in any copy of `path`, remembered or found now.
QSet<QUuid> of(const QString& path);
// Reads one copy whole for the ids it names; none when it could not be read.
std::optional<QSet<QUuid>> scan(const QString& copyPath);

} // namespace KeptCopyIds
