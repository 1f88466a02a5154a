#pragma once

#include <QString>

// An exclusive flock on a file of ours, held for the object's life, so that instances take turns.
// The lock file is opened without following a link: a link in its place is removed (what it leads
// to is left alone) and the file made anew, with one log line. A lock that cannot be had is logged
// and the work goes on without it, as it would on a file system without flock.
class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
