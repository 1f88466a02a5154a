/*
 * Polls the machine's state on a timer and signals what it has read. start() and stop() count the
 * users; the first user, or the end of a suspension with users left, leads to resume(), which
 * drops the old activity readings, reads at once and then schedules. refresh() takes power,
 * activity, memory and disk in turn and stores each value before its signal, so a connected slot
 * already reads the new one. The static power functions touch no members and work without a watch.
 */
#include "services/InfoWatch.h"

#include "platform/PowerSource.h"
#include "platform/SysfsFile.h"
#include "platform/SystemLog.h"
#include "services/SystemInstance.h"
#include "services/TestSensors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double defaultInterval = 5;

// Minutes t of the system's estimate: -1 while it is still estimating.
void applyMinutes(PowerInfo& info, std::optional<qint64> t)
{
    // An absent estimate leaves both fields as they were.
    if (!t)
        return;
    info.calculating = *t < 0;
    // 0 ends the calculating state but sets no minutes, and neither does a value too large for an
    // int.
    if (*t >= 1 && *t <= std::numeric_limits<int>::max())
        info.minutes = int(*t);
}

std::optional<int> asInt(std::optional<qint64> value)
{
    // A value outside the range of int gives none instead of a wrapped number.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// Gigabytes (10^9 bytes) as bytes; a value that makes no byte count gives none.
std::optional<qint64> gigabytes(double g)
{
    const double bytes = std::trunc(g * 1e9);
    // The limit lies just below 2^63, about 9.22e18, beyond which the conversion to qint64 is
    // undefined. 1.5 gives 1,500,000,000.
    if (!std::isfinite(bytes) || std::fabs(bytes) >= 9.2e18)
        return std::nullopt;
    return qint64(bytes);
}

} // namespace

// The sampler takes its reader from m_options, not from the moved-from argument; this works
// because m_options is declared before m_sampler.
InfoWatch::InfoWatch(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_sampler(m_options.counters ? m_options.counters : ActivitySampler::Reader(ActivitySampler::systemCounts))
{
    // Empty sources are filled in here, so readMemory() and readDiskFree() can call them without a
    // check.
    if (!m_options.memory)
        m_options.memory = [] { return MemoryPressure::read(QString::fromLatin1(SysfsFile::procRoot)); };
    if (!m_options.disk)
        m_options.disk = [] { return DiskSpace::available(QStringLiteral("/")); };
    m_timer.setParent(this); // a child, so that it moves with the watch
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &InfoWatch::refresh);
}

InfoWatch& InfoWatch::shared()
{
    return SystemInstance<InfoWatch>::get();
}

void InfoWatch::setShared(InfoWatch* watch)
{
    SystemInstance<InfoWatch>::setStandIn(watch);
}

PowerInfo InfoWatch::currentPower(PowerSource& source)
{
    if (const auto values = TestSensors::values())
        return fakePower(*values);
    return readPower(source);
}

PowerInfo InfoWatch::readPower(PowerSource& source)
{
    const PowerSnapshot snapshot = source.snapshot();
    PowerInfo info;
    // Any other type, an empty one included, counts as mains power.
    info.onAC = snapshot.providingType != QStringLiteral("Battery Power");
    // The first internal battery with a usable capacity tells.
    for (const PowerSourceInfo& s : snapshot.sources) {
        if (s.type != QStringLiteral("InternalBattery") || !s.currentCapacity || !s.maxCapacity || *s.maxCapacity <= 0)
            continue;
        // 4100 of 5000 gives 82.
        info.percent = int(std::round(double(*s.currentCapacity) / double(*s.maxCapacity) * 100.0));
        info.charging = s.isCharging.value_or(false);
        applyMinutes(info, info.onAC ? s.timeToFull : s.timeToEmpty);
        break;
    }
    return info;
}

PowerInfo InfoWatch::fakePower(const ConfigStore::KeyValues& values)
{
    PowerInfo info;
    // Without a POWER entry the test state is on mains power.
    info.onAC = values.value(QStringLiteral("POWER")) != QStringLiteral("battery");
    info.percent = asInt(TestSensors::integer(values, QStringLiteral("BATTERY")));
    info.charging = values.value(QStringLiteral("CHARGING")) == QStringLiteral("1");
    applyMinutes(info, TestSensors::integer(values, QStringLiteral("MINUTES")));
    return info;
}

void InfoWatch::start()
{
    ++m_users;
    // A further user joins the running timer without a new read. While suspended only the count
    // rises, and setSuspended(false) starts the reading later.
    if (m_timer.isActive() || m_suspended)
        return;
    resume();
}

void InfoWatch::stop()
{
    // A stop() without a start() leaves the count at 0, so the next start() still counts as one
    // user.
    m_users = std::max(m_users - 1, 0);
    if (m_users == 0)
        m_timer.stop();
}

void InfoWatch::setInterval(double seconds)
{
    if (seconds == m_interval)
        return;
    m_interval = seconds;
    // A running timer starts over with the new interval; a stopped one gets it when schedule()
    // next runs.
    if (m_timer.isActive())
        schedule();
}

void InfoWatch::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (suspended)
        m_timer.stop();
    else if (m_users > 0)
        resume();
}

void InfoWatch::resume()
{
    // Readings from before a pause would spread the next rate over the pause. The sampler needs
    // two new readings first, and until then the old cpu and net values stay.
    m_sampler.reset();
    refresh();
    schedule();
}

void InfoWatch::refresh()
{
    // Read once, so that power, memory and disk come from the same test values within one pass.
    const auto values = TestSensors::values();
    const PowerInfo power = values ? fakePower(*values) : readPower(*m_options.power);
    if (power != m_power) {
        m_power = power;
        Q_EMIT powerChanged();
    }
    // Both signals go out with every measurement, even when the numbers are the same.
    if (const auto activity = m_sampler.sample()) {
        m_cpu = activity->cpu;
        m_net = activity->net;
        Q_EMIT cpuChanged();
        Q_EMIT netChanged();
    }
    // An absent value differs from a present one, so a failed read clears the old level and
    // signals it.
    if (const auto memory = readMemory(values); memory != m_memory) {
        m_memory = memory;
        Q_EMIT memoryChanged();
    }
    if (const auto disk = readDiskFree(values); disk != m_diskFree) {
        m_diskFree = disk;
        Q_EMIT diskFreeChanged();
    }
}

std::optional<MemoryLevel> InfoWatch::readMemory(const std::optional<ConfigStore::KeyValues>& values)
{
    if (values) {
        // A test file without MEMORY falls through to the real source; DISK_GB below works the
        // same way.
        if (const auto n = TestSensors::integer(*values, QStringLiteral("MEMORY")))
            return MemoryLevels::fromNumber(*n);
    }
    const MemoryPressure::Reading reading = m_options.memory();
    switch (reading.status) {
    case MemoryPressure::Reading::Status::ok:
        return MemoryLevels::fromNumber(reading.level);
    case MemoryPressure::Reading::Status::absent:
        return std::nullopt; // the kernel keeps no pressure information: nothing to report
    case MemoryPressure::Reading::Status::failed:
        break;
    }
    SystemLog::write(QStringLiteral("Tavrel: メモリの余裕を読めませんでした（/proc/pressure/memory）"));
    return std::nullopt;
}

std::optional<qint64> InfoWatch::readDiskFree(const std::optional<ConfigStore::KeyValues>& values)
{
    if (values) {
        if (const auto g = TestSensors::number(*values, QStringLiteral("DISK_GB")))
            return gigabytes(*g);
    }
    const DiskSpace::Reading reading = m_options.disk();
    if (!reading.error.isEmpty()) {
        SystemLog::write(QStringLiteral("Tavrel: ディスクの空きを読めませんでした: ") + reading.error);
        return std::nullopt;
    }
    return reading.bytes;
}

void InfoWatch::schedule()
{
    m_timer.stop();
    const double seconds = m_interval > 0 ? m_interval : defaultInterval; // 0 or less would spin
    // With an interval of 60 there is an extra read after 5 s, which gives the sampler its second
    // reading early. At 5 or less the timer itself comes soon enough.
    if (seconds > earlyRead) {
        QTimer::singleShot(msFor(earlyRead), this, [this] {
            // Stopping m_timer does not cancel the single shot, so it checks for itself that the
            // watch still runs.
            if (m_timer.isActive())
                refresh();
        });
    }
    m_timer.start(msFor(seconds));
}

int InfoWatch::msFor(double seconds) const
{
    // The cap is applied as a double, before the conversion could overflow int; the floor of 1
    // keeps the timer from firing on every pass of the event loop. 5 seconds at a secondMs of 10
    // are 50 ms.
    return std::max(1, int(std::min(seconds * m_options.secondMs, double(std::numeric_limits<int>::max()))));
}
