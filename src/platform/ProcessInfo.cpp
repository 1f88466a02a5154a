/*
 * Reads what the proc file system tells about single processes and sends them signals. Most
 * readers take one bounded read through SysfsFile and parse the bytes, while executable follows a
 * link; what cannot be read gives nullopt. Nothing is cached, so two calls may see different
 * moments of a process. waitForExit waits on a process descriptor and, where none can be had,
 * falls back to polling status.
 */
#include "platform/ProcessInfo.h"

#include "platform/SysfsFile.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr qsizetype argumentLimit = 256 * 1024;

QString entry(const QString& procRoot, qint32 pid, const char* name)
{
    return procRoot + QLatin1Char('/') + QString::number(pid) + QLatin1Char('/') + QLatin1String(name);
}

// "Name:\tvalue" lines of the status file.
std::optional<QByteArray> statusField(const QByteArray& text, QByteArrayView key)
{
    for (const QByteArray& line : text.split('\n')) {
        // The colon must follow the key directly, so a longer field name that merely begins with
        // the key does not match.
        if (line.startsWith(key) && line.size() > key.size() && line[key.size()] == ':')
            return line.mid(key.size() + 1).trimmed();
    }
    return std::nullopt;
}

QStringList nulSeparated(const QByteArray& data)
{
    QList<QByteArray> parts = data.split('\0');
    // A closing NUL leaves one empty part at the end of the split: "a\0b\0" gives a, b and an
    // empty part. Only that last one goes; empty arguments in between stay.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList out;
    for (const QByteArray& part : parts)
        out << QString::fromLocal8Bit(part);
    return out;
}

// An unreadable status counts as ended too, since the entry vanishes once the process is reaped.
bool ended(qint32 pid)
{
    const auto s = ProcessInfo::status(QStringLiteral("/proc"), pid);
    return !s || s->state == 'Z' || s->state == 'X';
}

// Without process file descriptors (old kernels): look again every 50 ms.
bool pollForExit(qint32 pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The state is checked before the deadline, so a limit of 0 still gets one look.
    while (!ended(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

namespace ProcessInfo {

QList<qint32> pids(const QString& procRoot)
{
    QList<qint32> out;
    const QStringList names = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const qint32 pid = name.toInt(&ok);
        // Comparing with the number written back drops names such as "007", which toInt accepts.
        if (ok && pid > 0 && name == QString::number(pid))
            out << pid;
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<Status> status(const QString& procRoot, qint32 pid)
{
    const SysfsFile::Content content = SysfsFile::read(entry(procRoot, pid, "status"), 16384);
    if (!content.ok())
        return std::nullopt;
    const auto state = statusField(content.data, "State");
    const auto parent = statusField(content.data, "PPid");
    const auto uid = statusField(content.data, "Uid");
    if (!state || state->isEmpty() || !parent || !uid)
        return std::nullopt;
    bool parentOk = false;
    bool uidOk = false;
    Status s;
    s.state = state->at(0);
    s.parent = parent->toInt(&parentOk);
    // The real id comes first on the tab-separated line: "1000\t1001\t1001\t1001" gives 1000.
    s.uid = uid->split('\t').value(0).trimmed().toUInt(&uidOk);
    if (!parentOk || !uidOk)
        return std::nullopt;
    return s;
}

std::optional<QStringList> commandLine(const QString& procRoot, qint32 pid)
{
    const SysfsFile::Content content = SysfsFile::read(entry(procRoot, pid, "cmdline"), argumentLimit);
    if (!content.ok())
        return std::nullopt;
    return nulSeparated(content.data);
}

std::optional<QString> executable(const QString& procRoot, qint32 pid)
{
    QString target = QFile::symLinkTarget(entry(procRoot, pid, "exe"));
    if (target.isEmpty())
        return std::nullopt;
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

std::optional<QString> environmentValue(const QString& procRoot, qint32 pid, const QString& name)
{
    const SysfsFile::Content content = SysfsFile::read(entry(procRoot, pid, "environ"), argumentLimit);
    if (!content.ok())
        return std::nullopt;
    // With the equals sign in the prefix, PATH does not match PATH_X. A variable set to nothing
    // gives an empty string, not nullopt.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : nulSeparated(content.data)) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return std::nullopt;
}

bool canSignal(qint32 pid)
{
    // Signal 0 checks existence and permission without delivering anything.
    return pid > 1 && ::kill(pid, 0) == 0;
}

bool terminate(qint32 pid)
{
    return pid > 1 && ::kill(pid, SIGTERM) == 0;
}

bool waitForExit(qint32 pid, std::chrono::milliseconds limit)
{
    if (pid <= 1)
        return false;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // ESRCH means the process is already gone, which is the awaited outcome; other errors lead to
    // polling.
    if (fd < 0)
        return errno == ESRCH ? true : pollForExit(pid, limit);
    // The descriptor turns readable when the process ends, before anyone has reaped it.
    pollfd p{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int ready = 0;
    do {
        // Recomputed on each round so that an interrupted poll does not start the full limit anew,
        // and kept at 0 or more because a negative timeout would wait without end.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = ::poll(&p, 1, static_cast<int>(std::max<qint64>(0, left.count())));
    } while (ready < 0 && errno == EINTR);
    ::close(fd);
    return ready > 0;
}

} // namespace ProcessInfo
