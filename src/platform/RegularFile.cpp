/*
 * Opens and reads files that may turn out to be something else, and renames files out of the way.
 * open checks the type on the descriptor it already holds, so the object that was checked is the
 * one that gets read; read adds a size limit on top. Outcomes come back as a state with a reason
 * text. moveAside works on the path alone and needs no earlier open.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int keptCopiesLimit = 1000;

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

RegularFile::Opened unreadable(const QString& why)
{
    RegularFile::Opened opened;
    opened.state = RegularFile::State::unreadable;
    opened.why = why;
    return opened;
}

// open() found nothing: a link whose target is missing is still there.
RegularFile::Opened missing(const QByteArray& name, int err)
{
    struct stat st {};
    // lstat looks at the link itself, which tells a dangling link from a name that does not exist.
    // ENOTDIR falls through to absent.
    if (err == ENOENT && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return unreadable(QStringLiteral("リンク先がありません"));
    return {};
}

// Moves `from` to `to` unless `to` exists.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS can mean that the flag or the call is not supported; other errors, EEXIST
    // among them, go straight to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails on an existing name too.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

QString keptName(const QString& path, int n)
{
    const QString base = path + QStringLiteral(".unreadable");
    return n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
}

} // namespace

namespace RegularFile {

Opened open(const QString& path, bool folderIsAbsent)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps open from waiting for a FIFO's writer, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return missing(name, err);
        return unreadable(errnoText(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // st starts zeroed, so a failed fstat does not look like a folder.
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        if (folder && folderIsAbsent)
            return {};
        return unreadable(QStringLiteral("通常のファイルではありません"));
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unreadable(file->errorString());
    }
    Opened opened;
    opened.state = State::ok;
    opened.file = std::move(file);
    opened.size = st.st_size;
    return opened;
}

Content read(const QString& path, qint64 limit, bool folderIsAbsent)
{
    Opened opened = open(path, folderIsAbsent);
    if (opened.state != State::ok)
        return {opened.state, {}, opened.why};
    if (opened.size > limit)
        return {State::unreadable, {}, QStringLiteral("大きすぎます（%1 バイト）").arg(opened.size)};
    // At most one byte past the limit: a file that grew meanwhile still counts as too large.
    QByteArray data = opened.file->read(limit + 1);
    if (data.size() > limit)
        return {State::unreadable, {}, QStringLiteral("大きすぎます")};
    if (opened.file->error() != QFileDevice::NoError)
        return {State::unreadable, {}, opened.file->errorString()};
    return {State::ok, std::move(data), {}};
}

Moved moveAside(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    int err = EEXIST;
    QString kept;
    // Only EEXIST moves on to the next name: .unreadable, .unreadable-2, .unreadable-3 and so on,
    // up to 1000. Starting err at EEXIST lets the first round run; if all names are taken, it is
    // also the error reported.
    for (int n = 1; n <= keptCopiesLimit && err == EEXIST; ++n) {
        kept = keptName(path, n);
        err = renameNoReplace(from, QFile::encodeName(kept));
    }
    if (err != 0)
        return {false, {}, errnoText(err)};
    return {true, kept, {}};
}

} // namespace RegularFile
