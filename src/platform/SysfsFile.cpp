/*
 * Reads small kernel files through one bounded loop, readNative, on which the other readers build.
 * Failures travel as errno in Content and become nullopt in the text and integer readers; for
 * integers, an unreadable file and a malformed number look alike.
 */
#include "platform/SysfsFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace SysfsFile {

namespace {

std::optional<qint64> integerOf(const Content& content)
{
    if (!content.ok())
        return std::nullopt;
    const QByteArray value = content.data.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

Content read(const QString& path, qsizetype maxBytes)
{
    return readNative(QFile::encodeName(path), maxBytes);
}

Content readNative(const QByteArray& nativePath, qsizetype maxBytes)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {{}, errno};
    Content content;
    char chunk[4096];
    // A read may give less than asked for, so this goes on until end of file or maxBytes: with a
    // limit of 5000, a full first chunk leaves 904 bytes to ask for. Longer files are cut off
    // without an error.
    while (content.data.size() < maxBytes) {
        const auto want = static_cast<size_t>(std::min<qsizetype>(sizeof chunk, maxBytes - content.data.size()));
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Bytes read before the failure are dropped, so an error never comes with half a file.
            content = {{}, errno};
            break;
        }
        if (n == 0)
            break;
        content.data.append(chunk, n);
    }
    ::close(fd);
    return content;
}

std::optional<QByteArray> text(const QString& path)
{
    const Content content = read(path);
    if (!content.ok())
        return std::nullopt;
    return content.data.trimmed();
}

std::optional<qint64> integer(const QString& path)
{
    return integerOf(read(path));
}

std::optional<qint64> nativeInteger(const QByteArray& nativePath)
{
    return integerOf(readNative(nativePath));
}

} // namespace SysfsFile
