/*
 * Replaces a file by writing the bytes to a temporary sibling, flushing it to disk and renaming it
 * over the target, so a failure before the rename leaves the old file as it was. Links are tested
 * with lstat, which looks at the name itself and not at what it leads to.
 */
#include "platform/WholeFile.h"

#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    // write may take only part: with 10 bytes left and 4 taken, the next round sends the remaining
    // 6.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

bool isLinkAt(const QByteArray& name)
{
    struct stat st {};
    return ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

void logReplaced(const QString& path)
{
    SystemLog::write(QStringLiteral("Tavrel: ") + QFileInfo(path).fileName() +
                     QStringLiteral(" はリンクでした。リンク先には触れずに、リンクを新しいファイルに置き換えました"));
}

} // namespace

namespace WholeFile {

std::optional<QString> write(const QString& path, const QByteArray& data, mode_t mode, const BeforeRename& beforeRename)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // O_EXCL: never through a link; 0600
    if (fd < 0)
        return QStringLiteral("%1: %2").arg(path, errnoText(errno));
    // mkostemp already gives 0600, so only another mode needs fchmod, which the umask does not
    // narrow. The fsync comes before the rename so that the new name does not lead to unwritten
    // data after a crash.
    const bool written = (mode == 0600 || ::fchmod(fd, mode) == 0) && writeAll(fd, data) && ::fsync(fd) == 0;
    // close and unlink may change errno, so the cause is kept first.
    const int writeErr = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        return QStringLiteral("%1: %2").arg(path, errnoText(writeErr));
    }
    if (beforeRename && !beforeRename())
        return QStringLiteral("%1: cut short").arg(path);
    // Asked before the rename, since afterwards the name is the new regular file.
    const bool wasLink = isLinkAt(target);
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return QStringLiteral("%1: %2").arg(path, errnoText(err));
    }
    if (wasLink)
        logReplaced(path);
    return std::nullopt;
}

bool isLink(const QString& path)
{
    return isLinkAt(QFile::encodeName(path));
}

bool removeLinkInPlace(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!isLinkAt(name))
        return true;
    const QString file = QFileInfo(path).fileName();
    // ENOENT means the link went away since the check, which leaves the place just as free.
    if (::unlink(name.constData()) != 0 && errno != ENOENT) {
        const int err = errno;
        SystemLog::write(QStringLiteral("Tavrel: ") + file + QStringLiteral(" はリンクですが、取り除けませんでした: ") +
                         errnoText(err));
        return false;
    }
    SystemLog::write(QStringLiteral("Tavrel: ") + file +
                     QStringLiteral(" はリンクでした。リンク先には触れずに、リンクを取り除いて作り直します"));
    return true;
}

} // namespace WholeFile
