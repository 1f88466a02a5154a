/*
 * Turns successive counter readings into a CPU percentage and a byte rate. sample() returns the
 * test values when there are some; otherwise it asks the reader for counts, and measure() adds
 * them to the stored readings and compares the newest with the oldest one kept. A failed read
 * returns before the stored readings are touched, so the next good one simply spans the gap.
 */
#include "services/ActivitySampler.h"

#include "platform/ProcCounters.h"
#include "platform/SysfsFile.h"
#include "platform/SystemLog.h"
#include "services/TestSensors.h"

namespace {

bool wentBackwards(const ActivitySampler::Reading& before, const ActivitySampler::Counts& now)
{
    // Equal counters do not count as backwards: an idle network leaves bytes as it was.
    return now.busy < before.busy || now.total < before.total || now.bytes < before.bytes;
}

} // namespace

ActivitySampler::ActivitySampler(Reader reader) : m_reader(std::move(reader)) {}

std::optional<ActivitySampler::Counts> ActivitySampler::readCounts(const QString& procRoot)
{
    const ProcCounters::CpuRead cpu = ProcCounters::readCpu(procRoot);
    if (!cpu.ticks) {
        SystemLog::write(QStringLiteral("Tavrel: CPU の使用率を読めませんでした（") + QString::number(cpu.error) +
                         QStringLiteral("）"));
        return std::nullopt;
    }
    const ProcCounters::NetRead net = ProcCounters::readNetBytes(procRoot);
    if (!net.bytes) {
        SystemLog::write(QStringLiteral("Tavrel: 通信量を読めませんでした（/proc/net/dev）"));
        return std::nullopt;
    }
    return Counts{cpu.ticks->busy, cpu.ticks->total, *net.bytes};
}

std::optional<ActivitySampler::Counts> ActivitySampler::systemCounts()
{
    static const QString root = QString::fromLatin1(SysfsFile::procRoot);
    return readCounts(root);
}

std::optional<ActivitySampler::Result> ActivitySampler::sample(qint64 atMs)
{
    // Test values bypass the reader and the stored readings, so they give a result from the first
    // call; a missing CPU or NET is 0.
    if (const auto values = TestSensors::values()) {
        return Result{TestSensors::number(*values, QStringLiteral("CPU")).value_or(0),
                      TestSensors::number(*values, QStringLiteral("NET")).value_or(0)};
    }
    const auto counts = m_reader ? m_reader() : std::nullopt;
    if (!counts)
        return std::nullopt;
    return measure(*counts, atMs);
}

std::optional<ActivitySampler::Result> ActivitySampler::measure(const Counts& counts, qint64 atMs)
{
    // The counters are unsigned, so a smaller new value would make the differences below wrap to
    // huge numbers.
    if (!m_readings.isEmpty() && wentBackwards(m_readings.last(), counts))
        m_readings.clear();
    // With readings every 5 s from 0, the one at 35 s drops the one at 0, because the next, from 5
    // s, is then 30 s old.
    m_readings.append({atMs, counts.busy, counts.total, counts.bytes});
    // Keep the newest reading that is at least a window old, and at least two readings.
    while (m_readings.size() > 2 && atMs - m_readings[1].atMs >= qint64(window * 1000))
        m_readings.removeFirst();
    if (m_readings.size() < 2)
        return std::nullopt;
    const Reading& first = m_readings.first();
    const Reading& last = m_readings.last();
    const qint64 ms = last.atMs - first.atMs;
    // Without new ticks or elapsed time the divisions below would be by zero.
    if (last.total == first.total || ms <= 0)
        return std::nullopt;
    // Busy up by 50 while total rises by 200 gives 25 percent; 3,000,000 bytes in 30,000 ms give
    // 100,000 bytes per second.
    const double cpu = double(last.busy - first.busy) / double(last.total - first.total) * 100.0;
    const double net = double(last.bytes - first.bytes) / (double(ms) / 1000.0);
    return Result{cpu, net};
}
