/*
 * Renames the application's folder to its declared name by handing the move to a detached shell
 * script. fixIfNeeded first checks the path, the folder's place, its permissions and the time of
 * the last attempt, then locks a temporary file, starts the script on it and asks the application
 * to quit. The lock orders the two processes: the script moves nothing until the descriptor kept
 * in m_services.locks is closed, at the latest by the process's end. When the script cannot be
 * started, the folder stays as it is and the launch goes on.
 */
#include "update/AppBundleName.h"

#include "model/InfoPlist.h"
#include "platform/AppBundle.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "update/ProcessLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr double attemptSpacingSeconds = 600;

// The script waits until it can take the lock that the application holds until its process ends
// (a process id could be reused), moves without replacing anything, and opens the program in a
// session of its own. Every path arrives as a positional parameter.
const char* const script = R"sh(lock=$1 src=$2 dest=$3 relaunch=$4 tries=$5
i=0
until /usr/bin/flock -n "$lock" true 2>/dev/null; do
  sleep 0.2
  i=$((i + 1))
  if [ "$i" -gt "$tries" ]; then exit 1; fi
done
/bin/rm -f -- "$lock"
target=$src
if /bin/mv -n -T -- "$src" "$dest" && [ ! -e "$src" ]; then target=$dest; fi
if [ "$relaunch" = 1 ]; then
  /usr/bin/setsid -f "$target/Contents/MacOS/tavrel" </dev/null >/dev/null 2>&1
fi
exit 0
)sh";

bool switchOn(const char* name)
{
    return qEnvironmentVariable(name) == QStringLiteral("1");
}

void log(const QString& text)
{
    SystemLog::write(QStringLiteral("AppBundleName: ") + text);
}

bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool inApplicationsFolder(const QString& parent)
{
    // The parent must match exactly, so a folder further down, such as /opt/tools/Tavrel 2.app, is
    // left alone.
    return parent == QStringLiteral("/opt") ||
           parent == QDir::cleanPath(QDir::homePath() + QStringLiteral("/Applications")) ||
           switchOn("APP_BUNDLE_NAME_TEST_ALLOW_ANYWHERE");
}

} // namespace

AppBundleName::AppBundleName() : AppBundleName(Services{}) {}

AppBundleName::AppBundleName(Services services) : m_services(std::move(services))
{
    // The quit waits for the event loop: called directly before the loop runs, quit() would have
    // no effect.
    if (!m_services.terminate)
        m_services.terminate = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    if (!m_services.locks)
        m_services.locks = std::make_shared<ProcessLock::Keeper>();
    if (!m_services.clock)
        m_services.clock = [] { return QDateTime::currentDateTime(); };
}

// A lock file held, close-on-exec, for as long as the keeper holds it; its path, or an error text.
std::optional<QString> AppBundleName::holdLock(QString* error)
{
    const std::optional<ProcessLock::Held> held =
        ProcessLock::hold(QDir::tempPath() + QStringLiteral("/tavrel-rename-XXXXXX"), error);
    if (!held)
        return std::nullopt;
    // Earlier locks go first, so afterwards the keeper holds the new descriptor alone.
    m_services.locks->releaseAll();
    m_services.locks->keep(held->fd);
    return held->path;
}

bool AppBundleName::startScript(const QString& lock, const QString& src, const QString& dest, QString* error) const
{
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // The "sh" after the script text becomes $0, which makes the lock $1 and the number of tries
    // $5.
    process.setArguments({QStringLiteral("-c"), QString::fromUtf8(script), QStringLiteral("sh"), lock, src, dest,
                          switchOn("APP_BUNDLE_NAME_TEST_NO_RELAUNCH") ? QStringLiteral("0") : QStringLiteral("1"),
                          QString::number(m_services.waitTries)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success means only that the shell was launched; how the move ends is not reported back.
    if (process.startDetached())
        return true;
    *error = process.errorString();
    return false;
}

std::optional<QString> AppBundleName::expectedFileName()
{
    const QString name = InfoPlist::string(InfoPlist::main(), QStringLiteral("CFBundleName"));
    if (name.isEmpty())
        return std::nullopt;
    return name + QStringLiteral(".app");
}

bool AppBundleName::fixIfNeeded()
{
    // The canonical path is empty for a folder that does not exist, and otherwise has links
    // resolved, so the checks and the move work on the real folder.
    const QFileInfo current(QFileInfo(AppBundle::path()).canonicalFilePath());
    if (current.filePath().isEmpty() || current.suffix() != QStringLiteral("app"))
        return false;
    const std::optional<QString> expected = expectedFileName();
    if (!expected || current.fileName() == *expected)
        return false;
    const QString parent = current.absolutePath();
    if (!inApplicationsFolder(parent))
        return false;
    // A folder we may not rename would otherwise quit and reopen itself at every launch.
    if (!writable(parent) || !writable(current.filePath()))
        return false;
    const QString dest = QDir(parent).filePath(*expected);
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to see that
    // the name is taken.
    if (QFileInfo(dest).exists() || QFileInfo(dest).isSymLink()) {
        log(dest + QStringLiteral(" がすでにあるので、名前を変えません"));
        return false;
    }
    const double now = static_cast<double>(m_services.clock().toMSecsSinceEpoch()) / 1000.0;
    const std::unique_ptr<QSettings> defaults = UserDefaults::open();
    const QString key = QLatin1String(UserDefaults::Key::bundleNameLastAttempt);
    // With no attempt recorded the default 0 lets the first one through. After an attempt at
    // second 1000, one at 1600 is still refused.
    if (now - defaults->value(key, 0.0).toDouble() <= attemptSpacingSeconds) {
        log(QStringLiteral("10分以内に名前を変えようとしたので、今回は変えません"));
        return false;
    }
    // Recorded before anything is started, so a failed attempt counts too: if the move fails and
    // the script reopens the old folder, that launch stops at the spacing check instead of
    // repeating the cycle.
    defaults->setValue(key, now);
    defaults->sync();
    QString error;
    const std::optional<QString> lock = holdLock(&error);
    const bool started = lock && startScript(*lock, current.filePath(), dest, &error);
    if (!started) {
        // The script deletes the lock file once it has the lock; with no script running, that
        // falls to this branch.
        if (lock) {
            QFile::remove(*lock);
            m_services.locks->releaseAll();
        }
        log(QStringLiteral("名前を変える処理を始められませんでした: ") + error);
        return false;
    }
    log(current.fileName() + QStringLiteral(" を ") + *expected + QStringLiteral(" に変えて開き直します"));
    m_services.terminate();
    return true;
}

const char* AppBundleName::renamingScript()
{
    return script;
}
