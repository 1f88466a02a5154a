/*
 * Turns UPower's D-Bus properties into a PowerSnapshot and keeps the last complete one until
 * something changes. The constructor watches the service's owner, devices coming and going, and
 * property changes of the daemon and each device; these all end in announce(), which drops the
 * kept snapshot, raises m_changes and emits changed(). snapshot() returns the kept one or asks the
 * daemon with blocking calls. m_mutex guards m_kept and m_changes and is not held during those
 * calls.
 */
#include "platform/UPowerPowerSource.h"

#include "dbus_properties.h"
#include "dbus_upower.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

#include <algorithm>
#include <cmath>

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString daemonPath = QStringLiteral("/org/freedesktop/UPower");
const QString daemonInterface = QStringLiteral("org.freedesktop.UPower");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");

// A reading must not hold up its caller for long: the daemon answers at once or not at all.
constexpr int timeoutMs = 2000;

// UPower's device kinds and states.
constexpr uint kindBattery = 2;
constexpr uint stateCharging = 1;
constexpr uint stateDischarging = 2;
constexpr uint stateFullyCharged = 4;

// Returns the first argument of the reply. An error, a timeout or a reply without arguments all
// give nullopt, so callers need only one check.
std::optional<QVariant> callForValue(const QDBusConnection& bus, const QString& path, const QString& interface,
                                     const QString& method, const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(args);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

std::optional<QVariantMap> allProperties(const QDBusConnection& bus, const QString& path, const QString& interface)
{
    const auto value = callForValue(bus, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("GetAll"), {interface});
    // Maps and arrays inside a variant arrive still packed as a QDBusArgument and have to be
    // unpacked with qdbus_cast.
    if (!value || !value->canConvert<QDBusArgument>())
        return std::nullopt;
    return qdbus_cast<QVariantMap>(value->value<QDBusArgument>());
}

// None when the daemon did not answer.
std::optional<QStringList> listDevices(const QDBusConnection& bus)
{
    const auto value = callForValue(bus, daemonPath, daemonInterface, QStringLiteral("EnumerateDevices"), {});
    if (!value || !value->canConvert<QDBusArgument>())
        return std::nullopt;
    QStringList paths;
    for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(value->value<QDBusArgument>()))
        paths << path.path();
    return paths;
}

// Here no answer and no devices look the same; read() calls listDevices() directly because it must
// tell them apart.
QStringList devicePaths(const QDBusConnection& bus)
{
    return listDevices(bus).value_or(QStringList());
}

// Seconds to whole minutes; a time the daemon does not know yet (0) is still being estimated.
qint64 minutes(qint64 seconds)
{
    // Rounds to the nearest minute: 89 s gives 119 / 60 = 1, 90 s gives 120 / 60 = 2. Zero or less
    // gives -1.
    return seconds > 0 ? (seconds + 30) / 60 : -1;
}

} // namespace

UPowerPowerSource::UPowerPowerSource(QObject* parent) : UPowerPowerSource(QDBusConnection::systemBus(), parent) {}

UPowerPowerSource::UPowerPowerSource(const QDBusConnection& systemBus, QObject* parent)
    : PowerSource(parent), m_bus(std::make_unique<QDBusConnection>(systemBus))
{
    if (!m_bus->isConnected())
        return;
    // Fires when the daemon starts, stops or is replaced, since its devices may then be different
    // ones.
    m_serviceWatcher = new QDBusServiceWatcher(service, *m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        // Watch first, then announce: a listener that reads at once already has its devices
        // watched, so a change after that read is noticed.
        watchDevices();
        announce();
    });
    // The device signals carry an object path; its type must be known by name before they can be
    // connected, or the connection fails without a word.
    qRegisterMetaType<QDBusObjectPath>();
    m_daemon = new OrgFreedesktopUPowerInterface(service, daemonPath, *m_bus, this);
    connect(m_daemon, &OrgFreedesktopUPowerInterface::DeviceAdded, this, [this] {
        watchDevices();
        announce();
    });
    connect(m_daemon, &OrgFreedesktopUPowerInterface::DeviceRemoved, this, [this] {
        watchDevices();
        announce();
    });
    watchDevices();
}

UPowerPowerSource::~UPowerPowerSource() = default;

void UPowerPowerSource::closeBus()
{
    // The watchers were made on the current connection, so they go before it is replaced.
    delete m_serviceWatcher;
    m_serviceWatcher = nullptr;
    delete m_daemon;
    m_daemon = nullptr;
    qDeleteAll(m_watched);
    m_watched.clear();
    m_bus = std::make_unique<QDBusConnection>(QString());
    QMutexLocker lock(&m_mutex);
    m_kept.reset();
    // Raised so that a snapshot() still reading does not keep a result from the old bus.
    ++m_changes;
}

bool UPowerPowerSource::watchesChanges() const
{
    return m_bus->isConnected();
}

PowerSnapshot UPowerPowerSource::snapshot()
{
    quint64 changes = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_kept)
            return *m_kept;
        // Noted before reading, to be compared afterwards. If it is 7 here and announce() makes it
        // 8 during the D-Bus calls, the result is returned but not kept, as it may mix old and new
        // values.
        changes = m_changes;
    }
    PowerSnapshot snapshot;
    // A picture with a part missing (a daemon slow to answer, a device gone meanwhile) is asked
    // for again next time; without change signals, a kept one could go stale unnoticed.
    if (!read(snapshot) || !watchesChanges())
        return snapshot;
    QMutexLocker lock(&m_mutex);
    if (changes == m_changes)
        m_kept = snapshot;
    return snapshot;
}

// Fills in whatever answers and returns true only if the daemon, the device list and every listed
// device did. On false the snapshot can still hold useful parts, which snapshot() hands out
// without keeping.
bool UPowerPowerSource::read(PowerSnapshot& snapshot) const
{
    const std::optional<QVariantMap> daemon = allProperties(*m_bus, daemonPath, daemonInterface);
    if (!daemon || !daemon->contains(QStringLiteral("OnBattery")))
        return false; // no daemon: nothing known
    const bool onBattery = daemon->value(QStringLiteral("OnBattery")).toBool();
    snapshot.providingType = onBattery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power");
    const std::optional<QStringList> paths = listDevices(*m_bus);
    bool whole = paths.has_value();
    for (const QString& path : paths.value_or(QStringList())) {
        const std::optional<QVariantMap> device = allProperties(*m_bus, path, deviceInterface);
        if (!device) {
            whole = false;
            continue;
        }
        // A device that answered but is not the machine's battery is left out without making the
        // picture incomplete.
        if (std::optional<PowerSourceInfo> info = batteryInfo(*device))
            snapshot.sources << *info;
    }
    return whole;
}

std::optional<PowerSourceInfo> UPowerPowerSource::batteryInfo(const QVariantMap& device)
{
    // Mice, keyboards and phones report batteries too; only the one that powers the machine counts.
    if (device.value(QStringLiteral("Type")).toUInt() != kindBattery ||
        !device.value(QStringLiteral("PowerSupply")).toBool() || !device.value(QStringLiteral("IsPresent")).toBool())
        return std::nullopt;
    PowerSourceInfo info;
    info.type = QStringLiteral("InternalBattery");
    const double percent = device.value(QStringLiteral("Percentage")).toDouble();
    // Clamped before rounding, so the capacity stays within 0 to 100 of maxCapacity: 79.6 becomes
    // 80, and 100.4 becomes 100.
    info.currentCapacity = std::lround(std::clamp(percent, 0.0, 100.0));
    info.maxCapacity = 100;
    const uint state = device.value(QStringLiteral("State")).toUInt();
    info.isCharging = state == stateCharging;
    // Each time is set only in the state it belongs to; in other states the field keeps its
    // default from PowerSourceInfo.
    if (state == stateDischarging)
        info.timeToEmpty = minutes(device.value(QStringLiteral("TimeToEmpty")).toLongLong());
    if (state == stateCharging)
        info.timeToFull = minutes(device.value(QStringLiteral("TimeToFull")).toLongLong());
    else if (state == stateFullyCharged)
        info.timeToFull = 0;
    return info;
}

// Brings m_watched in line with the daemon's current list. With the daemon and battery A watched
// and only battery B listed, A's watcher is deleted, the daemon's stays and B gets a new one.
void UPowerPowerSource::watchDevices()
{
    QStringList paths = devicePaths(*m_bus);
    // The daemon has properties of its own, OnBattery among them. Being in the list also keeps its
    // watcher from being removed below.
    paths.prepend(daemonPath);
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        if (paths.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        // erase() returns the next entry, so only the branch that keeps an entry advances the
        // iterator.
        it = m_watched.erase(it);
    }
    for (const QString& path : paths)
        watchPath(path);
}

void UPowerPowerSource::watchPath(const QString& path)
{
    // A second watcher on the same path would announce each change twice.
    if (m_watched.contains(path))
        return;
    auto* properties = new OrgFreedesktopDBusPropertiesInterface(service, path, *m_bus, this);
    connect(properties, &OrgFreedesktopDBusPropertiesInterface::PropertiesChanged, this, &UPowerPowerSource::announce);
    m_watched.insert(path, properties);
}

// The kept snapshot is dropped before the signal, so a listener calling snapshot() from its slot
// gets fresh values. The lock ends before the signal too, because that call takes the same mutex
// and would otherwise deadlock.
void UPowerPowerSource::announce()
{
    {
        QMutexLocker lock(&m_mutex);
        m_kept.reset();
        ++m_changes;
    }
    Q_EMIT changed();
}
