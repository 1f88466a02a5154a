/*
 * Creates temporary files locked through an open descriptor; closing it ends the lock, and Keeper
 * closes those it was given when destroyed.
 */
#include "update/ProcessLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ProcessLock {

std::optional<Held> hold(const QString& pathTemplate, QString* error)
{
    QByteArray path = QFile::encodeName(pathTemplate);
    // mkostemp writes the chosen name into path. Without O_CLOEXEC a started script would inherit
    // the descriptor, and with it the very lock it waits for.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) {
            ::unlink(path.constData());
            ::close(fd);
        }
        return std::nullopt;
    }
    return Held{QFile::decodeName(path), fd};
}

void release(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

Keeper::~Keeper()
{
    releaseAll();
}

void Keeper::releaseAll()
{
    for (const int fd : m_fds)
        release(fd);
    m_fds.clear();
}

} // namespace ProcessLock
