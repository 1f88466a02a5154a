/*
 * Builds a power snapshot from the power_supply folders and tells when it changes. read sorts the
 * entries by type, collecting batteries and adapter state in Supplies, and providingType then
 * decides what the machine runs on. Changes are found by polling: the first connection to changed
 * stores a baseline in m_last and starts the timer, and each tick compares a new snapshot with it.
 * snapshot itself leaves m_last alone, so calling it does not swallow a change.
 */
#include "platform/SysfsPowerSource.h"

#include "platform/SysfsFile.h"

#include <QDir>
#include <QMetaMethod>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace {

// hasAdapter is kept apart from adapterOnline because an offline adapter points to battery power,
// while no adapter entry leaves the question to the battery.
struct Supplies {
    QList<PowerSourceInfo> batteries;
    bool hasAdapter = false;
    bool adapterOnline = false;
    bool batteryDischarging = false;
};

// Charge as now and full, in the first unit the driver offers: percent, energy or charge.
void readCapacity(const QString& dir, PowerSourceInfo& info)
{
    if (const auto percent = SysfsFile::integer(dir + QStringLiteral("capacity"))) {
        info.currentCapacity = *percent;
        info.maxCapacity = 100;
        return;
    }
    for (const auto& [now, full] : {std::pair{"energy_now", "energy_full"}, std::pair{"charge_now", "charge_full"}}) {
        const auto n = SysfsFile::integer(dir + QLatin1String(now));
        const auto f = SysfsFile::integer(dir + QLatin1String(full));
        // Both values must come from the same unit, so a pair with one file missing is skipped
        // whole. Without a complete pair, info keeps its defaults.
        if (n && f) {
            info.currentCapacity = *n;
            info.maxCapacity = *f;
            return;
        }
    }
}

// Minutes until empty (or full, with toFull) from the driver's own estimate, else from the present
// rate of flow. A rate of 0 while the battery is in use means the estimate is not there yet: -1.
std::optional<qint64> minutesLeft(const QString& dir, bool toFull)
{
    const QString estimate = toFull ? QStringLiteral("time_to_full_now") : QStringLiteral("time_to_empty_now");
    if (const auto seconds = SysfsFile::integer(dir + estimate))
        return *seconds / 60;
    for (const auto& [amount, full, rate] : {std::tuple{"energy_now", "energy_full", "power_now"},
                                             std::tuple{"charge_now", "charge_full", "current_now"}}) {
        const auto now = SysfsFile::integer(dir + QLatin1String(amount));
        const auto flow = SysfsFile::integer(dir + QLatin1String(rate));
        if (!now || !flow)
            continue;
        if (*flow == 0)
            return -1;
        // Emptying needs no full value; the 0 only stands for "present" and is not used below.
        const auto capacity = toFull ? SysfsFile::integer(dir + QLatin1String(full)) : std::optional<qint64>(0);
        if (!capacity)
            continue;
        const double left = toFull ? double(*capacity - *now) : double(*now);
        // Amount over rate gives hours: 30000000 left at a flow of 20000000 is 1.5 hours, so 90
        // minutes. The flow may carry a sign, hence llabs; a full value below the present one
        // counts as nothing left.
        return qint64(std::floor(std::max(left, 0.0) / double(std::llabs(*flow)) * 60.0));
    }
    return std::nullopt;
}

void readBattery(const QString& dir, Supplies& out)
{
    if (SysfsFile::text(dir + QStringLiteral("scope")) == "Device")
        return; // a mouse's or a headset's battery
    // Only a file that reads 0 skips the battery; if it is missing, nullopt does not equal 0 and
    // the battery counts.
    if (SysfsFile::integer(dir + QStringLiteral("present")) == 0)
        return;
    PowerSourceInfo info;
    info.type = QStringLiteral("InternalBattery");
    readCapacity(dir, info);
    const QByteArray status = SysfsFile::text(dir + QStringLiteral("status")).value_or(QByteArray());
    info.isCharging = status == "Charging";
    if (status == "Discharging") {
        out.batteryDischarging = true;
        info.timeToEmpty = minutesLeft(dir, false);
    } else if (status == "Charging") {
        info.timeToFull = minutesLeft(dir, true);
    } else if (status == "Full") {
        info.timeToFull = 0;
    }
    out.batteries.append(info);
}

// An online adapter wins even while a battery discharges. With an offline adapter, a full battery
// means battery power; the same battery without an adapter entry means AC.
QString providingType(const Supplies& s)
{
    if (s.adapterOnline)
        return QStringLiteral("AC Power");
    if (s.batteries.isEmpty())
        return {};
    // Without any adapter entry the battery's own state tells.
    if (s.hasAdapter || s.batteryDischarging)
        return QStringLiteral("Battery Power");
    return QStringLiteral("AC Power");
}

bool sameInfo(const PowerSourceInfo& a, const PowerSourceInfo& b)
{
    return a.type == b.type && a.currentCapacity == b.currentCapacity && a.maxCapacity == b.maxCapacity &&
           a.isCharging == b.isCharging && a.timeToEmpty == b.timeToEmpty && a.timeToFull == b.timeToFull;
}

bool sameSnapshot(const PowerSnapshot& a, const PowerSnapshot& b)
{
    // Sources are compared in order, which works because read lists the folders by name.
    return a.providingType == b.providingType &&
           std::equal(a.sources.begin(), a.sources.end(), b.sources.begin(), b.sources.end(), sameInfo);
}

} // namespace

SysfsPowerSource::SysfsPowerSource(QString sysRoot, int pollMs, QObject* parent)
    : PowerSource(parent), m_root(std::move(sysRoot))
{
    m_poll.setInterval(pollMs);
    m_poll.setTimerType(Qt::CoarseTimer);
    connect(&m_poll, &QTimer::timeout, this, &SysfsPowerSource::poll);
}

PowerSnapshot SysfsPowerSource::snapshot()
{
    return read(m_root);
}

PowerSnapshot SysfsPowerSource::read(const QString& sysRoot)
{
    const QString base = sysRoot + QStringLiteral("/class/power_supply/");
    Supplies supplies;
    for (const QString& name : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString dir = base + name + QLatin1Char('/');
        const QByteArray type = SysfsFile::text(dir + QStringLiteral("type")).value_or(QByteArray());
        if (type == "Battery") {
            readBattery(dir, supplies);
        } else if (!type.isEmpty() && type != "UPS") {
            // Whatever else has a type counts as an adapter, for instance Mains or USB; one online
            // adapter is enough.
            supplies.hasAdapter = true;
            supplies.adapterOnline = supplies.adapterOnline || SysfsFile::integer(dir + QStringLiteral("online")) == 1;
        }
    }
    return {providingType(supplies), supplies.batteries};
}

void SysfsPowerSource::connectNotify(const QMetaMethod& signal)
{
    if (signal != QMetaMethod::fromSignal(&PowerSource::changed))
        return;
    // A connection may be made from another thread; the timer belongs to this object's thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Later connections keep the running timer and its baseline. A fresh baseline here
            // could hide a change that poll has not yet reported to earlier listeners.
            if (m_poll.isActive())
                return;
            m_last = snapshot();
            m_poll.start();
        },
        Qt::AutoConnection);
}

void SysfsPowerSource::poll()
{
    PowerSnapshot now = snapshot();
    if (sameSnapshot(now, m_last))
        return;
    m_last = std::move(now);
    Q_EMIT changed();
}
