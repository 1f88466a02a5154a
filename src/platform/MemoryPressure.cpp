#include "platform/MemoryPressure.h"

#include "platform/SysfsFile.h"

#include <QByteArrayView>
#include <QList>

#include <cerrno>
#include <optional>

namespace {

// The avg10 value of the line that begins with kind ("some" or "full").
std::optional<double> avg10(const QByteArray& text, QByteArrayView kind)
{
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2 || words.first() != kind || !words[1].startsWith("avg10="))
            continue;
        bool ok = false;
        const double value = words[1].mid(6).toDouble(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }
    return std::nullopt;
}

bool isMissing(int error)
{
    // No such file without pressure information; EOPNOTSUPP when it is switched off at boot.
    return error == ENOENT || error == EOPNOTSUPP || error == ENOTSUP;
}

} // namespace

namespace MemoryPressure {

Reading read(const QString& procRoot)
{
    using Status = Reading::Status;
    const SysfsFile::Content file = SysfsFile::read(procRoot + QStringLiteral("/pressure/memory"));
    if (!file.ok())
        return {isMissing(file.error) ? Status::absent : Status::failed, 0, file.error};
    const auto some = avg10(file.data, "some");
    if (!some)
        return {Status::failed, 0, EINVAL};
    const auto full = avg10(file.data, "full"); // older kernels print only the "some" line
    if (full && *full >= criticalFullAvg10)
        return {Status::ok, 4, 0};
    if (*some >= warningSomeAvg10)
        return {Status::ok, 2, 0};
    return {Status::ok, 1, 0};
}

} // namespace MemoryPressure
