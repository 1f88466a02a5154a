#pragma once

#include <QList>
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

// Lets go as the process's end would (a script that could not start).
void release(int fd);

// The locks that started scripts wait on, held until the keeper goes; the application's lives as
// long as its process.
class Keeper {
public:
    Keeper() = default;
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    void keep(int fd) { m_fds << fd; }
    // Lets go of every lock, as the process's end would.
    void releaseAll();

private:
    QList<int> m_fds;
};

} // namespace ProcessLock
