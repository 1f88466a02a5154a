/*
 * Lists the user's running applications by joining two scans: desktop entries, indexed by id and
 * by program name, and the processes under the proc root. Each call to applications() builds the
 * index anew, then matches the user's live processes, first through their launch environment and
 * then by their names. A last pass drops a process whose parent has the same id, so it has to wait
 * until all matches are known. Nothing is cached between calls.
 */
#include "platform/XdgRunningApps.h"

#include "platform/ProcessInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// The desktop file id of a file below an applications folder: "kde4/app.desktop" is "kde4-app".
QString idOf(const QString& dir, const QString& path)
{
    QString relative = QDir(dir).relativeFilePath(path);
    relative.chop(desktopSuffix.size());
    return relative.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QStringList desktopFiles(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order; sorting keeps the order of ids for a shared program the same
    // from run to run.
    files.sort();
    return files;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A process that rewrote its arguments into one text keeps the program as the first word.
QString firstArgument(const QStringList& args)
{
    if (args.isEmpty())
        return {};
    if (args.size() == 1)
        return args[0].section(QLatin1Char(' '), 0, 0);
    return args[0];
}

bool hasEnded(const ProcessInfo::Status& s)
{
    return s.state == 'Z' || s.state == 'X';
}

} // namespace

XdgRunningApps::XdgRunningApps() : XdgRunningApps(QStringLiteral("/proc"), defaultApplicationDirs(), ::getuid()) {}

XdgRunningApps::XdgRunningApps(QString procRoot, QStringList applicationDirs, quint32 uid)
    : m_procRoot(std::move(procRoot)), m_applicationDirs(std::move(applicationDirs)), m_uid(uid)
{
}

QStringList XdgRunningApps::defaultApplicationDirs()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// With ids a and b for one program, of which only b is shown, this gives b; when none is shown, a.
std::optional<QString> XdgRunningApps::Index::lookup(const QString& program) const
{
    const QStringList ids = byProgram.value(program);
    for (const QString& id : ids) {
        if (entries.value(id).shown)
            return id;
    }
    if (ids.isEmpty())
        return std::nullopt;
    return ids.first();
}

XdgRunningApps::Index XdgRunningApps::readEntries() const
{
    Index index;
    QSet<QString> seen; // a hidden entry still hides the same id in later folders
    for (const QString& dir : m_applicationDirs) {
        for (const QString& path : desktopFiles(dir)) {
            const QString id = idOf(dir, path);
            if (seen.contains(id))
                continue;
            // Marked before the entry is read, so an entry that fails to read also blocks the id
            // in later folders.
            seen.insert(id);
            auto entry = DesktopEntry::read(path, id);
            if (!entry || entry->hidden)
                continue;
            for (const QString& program : entry->programs)
                index.byProgram[program] << id;
            index.entries.insert(id, *entry);
        }
    }
    return index;
}

std::optional<QString> XdgRunningApps::launchedBy(const Index& index, qint32 pid) const
{
    const auto launchedPid =
        ProcessInfo::environmentValue(m_procRoot, pid, QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID"));
    // Child processes inherit the environment, so the variable counts only when it names this very
    // pid: 100 started by the desktop passes, its child 120 still carries 100 and falls through to
    // matching by name.
    if (!launchedPid || *launchedPid != QString::number(pid))
        return std::nullopt;
    const auto file = ProcessInfo::environmentValue(m_procRoot, pid, QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"));
    if (!file || !file->endsWith(desktopSuffix))
        return std::nullopt;
    // An entry file outside the known folders, or one whose id the index left out, gives no match.
    for (const QString& dir : m_applicationDirs) {
        if (file->startsWith(QDir(dir).absolutePath() + QLatin1Char('/'))) {
            const QString id = idOf(dir, *file);
            return index.entries.contains(id) ? std::optional(id) : std::nullopt;
        }
    }
    return std::nullopt;
}

QStringList XdgRunningApps::programNames(qint32 pid) const
{
    QStringList names;
    const QStringList args = ProcessInfo::commandLine(m_procRoot, pid).value_or(QStringList());
    const QString exe = fileName(ProcessInfo::executable(m_procRoot, pid).value_or(QString()));
    const QString first = fileName(firstArgument(args));
    for (const QString& name : {exe, first}) {
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    // An interpreter's own name says nothing about the application, so the script's file name is
    // added after it; match() skips the launcher names themselves.
    if (DesktopEntry::isLauncher(exe) || DesktopEntry::isLauncher(first)) {
        const QString script = fileName(DesktopEntry::scriptWord(args));
        if (!script.isEmpty())
            names << script;
    }
    return names;
}

std::optional<QString> XdgRunningApps::match(const Index& index, qint32 pid) const
{
    if (const auto id = launchedBy(index, pid))
        return id;
    for (const QString& name : programNames(pid)) {
        if (DesktopEntry::isLauncher(name))
            continue;
        if (const auto id = index.lookup(name))
            return id;
    }
    return std::nullopt;
}

QList<RunningApp> XdgRunningApps::applications() const
{
    const Index index = readEntries();
    if (index.entries.isEmpty())
        return {};
    struct Matched {
        qint32 pid;
        qint32 parent;
        QString id;
    };
    QList<Matched> matched;
    QHash<qint32, QString> idByPid;
    for (const qint32 pid : ProcessInfo::pids(m_procRoot)) {
        const auto status = ProcessInfo::status(m_procRoot, pid);
        // A process can end between the listing and this read; then it has no status and is passed
        // over.
        if (!status || status->uid != m_uid || hasEnded(*status))
            continue;
        if (const auto id = match(index, pid)) {
            matched.append({pid, status->parent, *id});
            idByPid.insert(pid, *id);
        }
    }
    QList<RunningApp> apps;
    for (const Matched& m : matched) {
        // With 100, its child 120 and grandchild 130 all matched to one id, only 100 stays: 120's
        // parent is 100 and 130's is 120. An unmatched process in between breaks the chain, and
        // both ends are listed.
        if (idByPid.value(m.parent) == m.id)
            continue;
        const DesktopEntry& e = index.entries[m.id];
        apps.append({m.pid, e.id, e.name, e.icon, e.shown});
    }
    return apps;
}
