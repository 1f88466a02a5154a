#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// The files of the user's folders are opened without blocking and read only when they are regular
// files: a FIFO in a file's place would hang the reader in open(), a link to a device would feed it
// without end. Anything but a missing file or a regular one is unreadable.
namespace RegularFile {

enum class State { absent, ok, unreadable };

struct Opened {
    State state = State::absent;
    std::unique_ptr<QFile> file; // open for reading when ok
    qint64 size = 0;
    QString why; // when unreadable
};

struct Content {
    State state = State::absent;
    QByteArray data;
    QString why; // when unreadable
};

// Missing, or below a part of the path that is no folder, is absent; a link that leads nowhere is
// unreadable. When `folderIsAbsent`, a folder in the file's place counts as absent, else unreadable.
Opened open(const QString& path, bool folderIsAbsent = false);
// The bytes of a regular file of at most `limit` bytes; a larger one is unreadable.
Content read(const QString& path, qint64 limit, bool folderIsAbsent = false);

// Renames what stands at `path` to "<name>.unreadable" (then "-2" and on, never replacing an earlier
// copy). The name it now has, or the reason it could not be moved.
struct Moved {
    bool ok = false;
    QString path; // the new name, when ok
    QString why;  // when not ok
};
Moved moveAside(const QString& path);

} // namespace RegularFile
