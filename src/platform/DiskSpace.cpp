/*
 * Asks statvfs for the blocks that are free to ordinary users and returns them as bytes, or the
 * system's error text.
 */
#include "platform/DiskSpace.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/statvfs.h>

namespace DiskSpace {

Reading available(const QString& path)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(errno))};
    // f_bavail counts in units of f_frsize; f_bsize stands in when that is 0.
    const auto blockSize = static_cast<unsigned long long>(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    const auto blocks = static_cast<unsigned long long>(fs.f_bavail);
    constexpr auto limit = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    // Dividing tests for overflow without causing it; a larger product is capped.
    if (blockSize != 0 && blocks > limit / blockSize)
        return {std::numeric_limits<qint64>::max(), {}};
    return {static_cast<qint64>(blocks * blockSize), {}};
}

} // namespace DiskSpace
