#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the kernel tells about one process, and the signals sent to another one. procRoot is the
// folder of the proc file system ("/proc"; a fixture tree in tests).
namespace ProcessInfo {

struct Status {
    qint32 parent = 0;
    quint32 uid = 0;  // the real user id
    char state = '?'; // 'Z' and 'X' mean the process has ended
};

// The numeric entries of procRoot, in ascending order.
QList<qint32> pids(const QString& procRoot);
std::optional<Status> status(const QString& procRoot, qint32 pid);
// The arguments as the process started with them (or as it rewrote them).
std::optional<QStringList> commandLine(const QString& procRoot, qint32 pid);
// The executable's path; a replaced file's " (deleted)" mark is dropped.
std::optional<QString> executable(const QString& procRoot, qint32 pid);
// One variable of the process's environment (readable only for the user's own processes).
std::optional<QString> environmentValue(const QString& procRoot, qint32 pid, const QString& name);

// Signals go to single processes only: a pid of 1 or less (every process, a process group, init)
// is refused.
bool canSignal(qint32 pid); // the process exists and this user may signal it
bool terminate(qint32 pid); // SIGTERM was delivered
// True once the process has ended (a zombie counts as ended) or when there is no such process;
// false when it still runs after `limit`.
bool waitForExit(qint32 pid, std::chrono::milliseconds limit);

} // namespace ProcessInfo
