#pragma once

#include "platform/PowerSource.h"

#include <QHash>
#include <QMutex>

#include <memory>

class OrgFreedesktopDBusPropertiesInterface;
class OrgFreedesktopUPowerInterface;
class QDBusConnection;
class QDBusServiceWatcher;

// The power picture as UPower tells it: "Battery Power" while OnBattery, else "AC Power"; every
// present battery that powers the machine as an "InternalBattery" source in percentage points.
// `changed` follows the daemon's and its devices' PropertiesChanged, devices that come and go, and
// the daemon itself going away and coming back. snapshot() may be called from any thread; it asks the
// daemon only after one of those changes, and gives the picture it kept otherwise.
class UPowerPowerSource : public PowerSource {
    Q_OBJECT
public:
    explicit UPowerPowerSource(QObject* parent = nullptr); // the machine's system bus
    explicit UPowerPowerSource(const QDBusConnection& systemBus, QObject* parent = nullptr);
    ~UPowerPowerSource() override;

    PowerSnapshot snapshot() override;
    bool watchesChanges() const override;
    // Lets go of the bus: from now on nothing is known. For the process-wide source, whose bus
    // must not outlive the application object.
    void closeBus();

    // One UPower device's properties as a source; absent for anything but the machine's battery.
    static std::optional<PowerSourceInfo> batteryInfo(const QVariantMap& device);

private:
    void watchDevices();
    void watchPath(const QString& path);
    void announce();
    // False when a part of the picture could not be had.
    bool read(PowerSnapshot& snapshot) const;

    std::unique_ptr<QDBusConnection> m_bus;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;
    OrgFreedesktopUPowerInterface* m_daemon = nullptr;
    QHash<QString, OrgFreedesktopDBusPropertiesInterface*> m_watched; // children of this

    // The last picture read, and the changes announced so far: a picture read while a change came
    // in may be older than the change, and is not kept.
    QMutex m_mutex;
    std::optional<PowerSnapshot> m_kept;
    quint64 m_changes = 0;
};
