#pragma once

#include "platform/LidSensor.h"

#include <QDBusConnection>
#include <QPointer>
#include <QString>

class BusFlag;

// The lid as Linux tells it: logind's LidClosed, else UPower's LidIsClosed, else the ACPI button
// files under /proc. The two services' flags are followed through their change signals, so a look
// costs no bus call. The bus and the /proc root are parameters so that tests give their own.
class LinuxLidSensor : public LidSensor {
public:
    explicit LinuxLidSensor(QDBusConnection bus, QString procRoot = QStringLiteral("/proc"));
    ~LinuxLidSensor() override;

    std::optional<bool> closed() override;
    void setOnChange(std::function<void()> onChange) override;

private:
    std::optional<bool> acpiButton() const;

    // They go with the application object at the latest: the bus is gone after it.
    QPointer<BusFlag> m_logind;
    QPointer<BusFlag> m_upower;
    QString m_procRoot;
};
