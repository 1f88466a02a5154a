#pragma once

#include <QString>

#include <optional>

// Unpacking a downloaded zip archive into a folder of its own. Nothing is made outside that folder:
// names with "..", absolute names, links that leave the folder, hard links, devices and fifos are
// refused, and so is a link whose name is already unpacked; permissions are masked (no set-id or
// sticky bits, nothing writable by others) and owners are never restored; the number of entries and
// the unpacked size have caps.
namespace UpdateArchive {

inline constexpr int entryCap = 20000;
inline constexpr qint64 sizeCap = qint64(1) << 30;

// None on success, else why the archive could not be unpacked (the folder may hold a part of it).
std::optional<QString> unpack(const QString& zipFile, const QString& folder);

} // namespace UpdateArchive
