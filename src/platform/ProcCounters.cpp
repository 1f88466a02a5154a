#include "platform/ProcCounters.h"

#include "platform/SysfsFile.h"

#include <QByteArrayView>

#include <array>
#include <cerrno>

namespace {

// Unsigned decimal fields separated by blanks, from pos on; stops at the end of the line.
template <std::size_t N> std::size_t readFields(QByteArrayView line, qsizetype pos, std::array<quint64, N>& fields)
{
    std::size_t count = 0;
    const qsizetype end = line.size();
    while (count < N) {
        while (pos < end && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= end || line[pos] < '0' || line[pos] > '9')
            break;
        quint64 value = 0;
        while (pos < end && line[pos] >= '0' && line[pos] <= '9')
            value = value * 10 + static_cast<quint64>(line[pos++] - '0');
        fields[count++] = value;
    }
    return count;
}

QByteArrayView firstLine(QByteArrayView text)
{
    const qsizetype nl = text.indexOf('\n');
    return nl < 0 ? text : text.first(nl);
}

bool isLoopback(QByteArrayView name)
{
    return name.startsWith("lo");
}

} // namespace

namespace ProcCounters {

CpuRead readCpu(const QString& procRoot)
{
    const SysfsFile::Content stat = SysfsFile::read(procRoot + QStringLiteral("/stat"), 512);
    if (!stat.ok())
        return {std::nullopt, stat.error};
    // "cpu  user nice system idle iowait irq softirq steal guest guest_nice"; guest time is
    // already counted in user time, so the last two fields are left out.
    const QByteArrayView line = firstLine(stat.data);
    if (!line.startsWith("cpu "))
        return {std::nullopt, EINVAL};
    std::array<quint64, 8> f{};
    if (readFields(line, 4, f) < 4)
        return {std::nullopt, EINVAL};
    const quint64 busy = f[0] + f[1] + f[2] + f[5] + f[6] + f[7];
    const quint64 idle = f[3] + f[4];
    return {CpuTicks{busy, busy + idle}, 0};
}

NetRead readNetBytes(const QString& procRoot)
{
    const SysfsFile::Content dev = SysfsFile::read(procRoot + QStringLiteral("/net/dev"), 4 * 1024 * 1024);
    if (!dev.ok())
        return {std::nullopt, dev.error};
    // Two heading lines, then "name: rx_bytes rx_packets ... (8 receive fields) tx_bytes ...".
    quint64 sum = 0;
    int interfaces = 0;
    const QByteArrayView text(dev.data);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype nl = text.indexOf('\n', start);
        if (nl < 0)
            nl = text.size();
        const QByteArrayView line = text.sliced(start, nl - start);
        start = nl + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        std::array<quint64, 9> f{};
        if (name.isEmpty() || readFields(line, colon + 1, f) < 9)
            continue;
        ++interfaces;
        if (!isLoopback(name))
            sum += f[0] + f[8];
    }
    if (interfaces == 0)
        return {std::nullopt, ENODATA};
    return {sum, 0};
}

} // namespace ProcCounters
