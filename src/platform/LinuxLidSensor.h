#pragma once

#include "platform/LidSensor.h"

#include <QDBusConnection>
#include <QString>

// The lid as Linux tells it: logind's LidClosed, else UPower's LidIsClosed, else the ACPI button
// files under /proc. The bus and the /proc root are parameters so that tests give their own.
class LinuxLidSensor : public LidSensor {
public:
    explicit LinuxLidSensor(QDBusConnection bus, QString procRoot = QStringLiteral("/proc"));

    std::optional<bool> closed() override;

private:
    std::optional<bool> busFlag(const QString& service, const QString& path, const QString& interface,
                                const QString& property) const;
    std::optional<bool> acpiButton() const;

    QDBusConnection m_bus;
    QString m_procRoot;
};
