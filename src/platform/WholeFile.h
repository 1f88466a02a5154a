#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// Files of the user's folders written whole: a temporary file made beside the target (never through
// a link: created exclusively), synced, then renamed over the target. A reader sees the old file or
// the new one, and a link that stood in the target's place is replaced, never followed (one log
// line says so).
namespace WholeFile {

// Called between the temporary file's sync and the rename; returning false ends the write there,
// as a kill would, leaving the temporary file behind.
using BeforeRename = std::function<bool()>;

// The reason ("path: why") when the file could not be written. The file's folder must exist.
std::optional<QString> write(const QString& path, const QByteArray& data, mode_t mode = 0600,
                             const BeforeRename& beforeRename = {});

// Whether `path` itself is a symbolic link (whatever it leads to).
bool isLink(const QString& path);

// Removes a symbolic link that stands where a file or folder of ours goes, leaving what it leads
// to alone, with one log line. True when nothing is in the way any more (also when there was no
// link); false, logged, when the link could not be removed.
bool removeLinkInPlace(const QString& path);

} // namespace WholeFile
