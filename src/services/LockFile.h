#pragma once

#include <QString>

#include <chrono>
#include <optional>

// The lock of a run in progress: who wrote it, when the run plans to end, and a text for runs
// without a fixed end.
struct LockInfo {
    qint32 pid = 0;
    qint64 endEpoch = 0; // whole seconds since 1970 UTC; 0 without a fixed end
    QString label;

    bool operator==(const LockInfo&) const = default;
};

// The lock file "current" in the configuration folder: three key=value lines that tell another
// instance whether a run of a live instance is going on. The shell makes the one of this process,
// with the folder and this process's id; tests give a folder of their own. Main thread.
class LockFile {
public:
    // The word that names the application's process in its command line and executable path (the
    // root watchdog looks for the same word).
    static constexpr const char* processWord = "tavrel";

    // folder: the configuration folder, made when a write finds it missing; pid: this process.
    LockFile(QString folder, qint32 pid);

    QString path() const { return m_path; }

    // For this process. Line breaks in the label become spaces, so the file keeps its three lines.
    void write(qint64 endEpoch, const QString& label) const;
    // None when the file is missing, unreadable or has no usable PID (1 or less is never an owner).
    std::optional<LockInfo> read() const;
    // Removes the file only when this process wrote it.
    void clearIfMine() const;
    // The lock of another live instance; a stale file is removed on the way.
    std::optional<LockInfo> otherRunning() const;

    // Right before it is sent a signal: the lock's process still lives and still is this
    // application (command line and executable). A process id may have been given to another
    // program meanwhile.
    bool isSameInstance(const LockInfo& lock) const;
    // True once the process has gone (or was not there); false when it still runs after `limit`.
    static bool waitUntilGone(qint32 pid, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Stops the instance of another lock: SIGTERM when it is still that instance, then waits until
    // it has gone and removes its lock (if the file still names it). False when it did not go in
    // time; the lock then stays.
    bool stopOther(const LockInfo& lock) const;

private:
    void remove() const;

    QString m_folder;
    QString m_path;
    qint32 m_pid;
};
