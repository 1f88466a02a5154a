#include "model/ConfigFiles.h"

#include "model/Paths.h"
#include "model/Snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool insideConfigDir(const QString& path)
{
    const QString dir = QDir::cleanPath(Paths::configDir());
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return file == dir || file.startsWith(dir + QLatin1Char('/'));
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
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

} // namespace

namespace ConfigFiles {

std::optional<QByteArray> read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> readUtf8(const QString& path)
{
    const auto bytes = read(path);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

WriteResult ensureFolder(const QString& dir)
{
    const QString clean = QDir::cleanPath(dir);
    if (QFileInfo(clean).isDir() || (Snapshot::isRequested() && insideConfigDir(clean)))
        return {};
    const QString parent = QFileInfo(clean).absolutePath();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return WriteResult::failure(QStringLiteral("%1: %2").arg(parent, errnoText(errno ? errno : EACCES)));
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        return WriteResult::failure(QStringLiteral("%1: %2").arg(clean, errnoText(errno)));
    if (!QFileInfo(clean).isDir())
        return WriteResult::failure(QStringLiteral("%1: %2").arg(clean, errnoText(ENOTDIR)));
    return {};
}

WriteResult ensureConfigDir()
{
    return ensureFolder(Paths::configDir());
}

WriteResult writeAtomically(const QString& path, const QByteArray& data)
{
    // A snapshot fakes presets, history, settings and samples; the user's folder stays as it is.
    if (Snapshot::isRequested() && insideConfigDir(path))
        return {};
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // created 0600
    if (fd < 0)
        return WriteResult::failure(QStringLiteral("%1: %2").arg(path, errnoText(errno)));
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeErr = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        return WriteResult::failure(QStringLiteral("%1: %2").arg(path, errnoText(writeErr)));
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return WriteResult::failure(QStringLiteral("%1: %2").arg(path, errnoText(err)));
    }
    return {};
}

} // namespace ConfigFiles
