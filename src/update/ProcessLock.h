#pragma once

#include <QString>

#include <optional>

// A file that the application holds locked (flock, close-on-exec) for the rest of its life: a
// detached script waits until it can take the lock, which only the end of the process gives up.
// A process id could be reused; the lock cannot.
namespace ProcessLock {

struct Held {
    QString path;
    int fd = -1;
};

// Makes a new file from `pathTemplate` (ending in "XXXXXX") and locks it; none with `error` set.
std::optional<Held> hold(const QString& pathTemplate, QString* error);

// Lets go as the process's end would (tests; a script that could not start).
void release(int fd);

} // namespace ProcessLock
