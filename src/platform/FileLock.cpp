/*
 * Opens or creates a lock file and holds an exclusive flock on it until the object is destroyed.
 * The constructor waits as long as another holder keeps the lock. m_fd is the whole state: a
 * descriptor means held, and -1 means that opening or locking failed, which is logged rather than
 * thrown.
 */
#include "platform/FileLock.h"

#include "platform/SystemLog.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NOFOLLOW makes a link fail with ELOOP, which openLockFile() relies on to notice it.
constexpr int lockFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

void logUnlocked(const QString& path, const QString& why)
{
    SystemLog::write(QStringLiteral("Tavrel: ") + QFileInfo(path).fileName() +
                     QStringLiteral(" をロックできませんでした: ") + why);
}

// The descriptor of our own regular lock file, or -1 with the reason logged.
int openLockFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), lockFlags, 0600);
    // O_EXCL lets the second try succeed only if it creates the file itself.
    if (fd < 0 && errno == ELOOP && WholeFile::removeLinkInPlace(path))
        fd = ::open(name.constData(), lockFlags | O_EXCL, 0600);
    if (fd < 0) {
        logUnlocked(path, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        logUnlocked(path, QStringLiteral("通常のファイルではありません"));
        return -1;
    }
    return fd;
}

} // namespace

FileLock::FileLock(const QString& path) : m_fd(openLockFile(path))
{
    if (m_fd < 0)
        return;
    int locked = -1;
    // A signal can interrupt the wait; only then is it resumed.
    while ((locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked == 0)
        return;
    // Comes before close(), which may overwrite errno.
    logUnlocked(path, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(m_fd);
    m_fd = -1;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
