#pragma once

#include "platform/Backlight.h"

#include <QString>

#include <memory>

class OrgFreedesktopLogin1SessionInterface;
class QDBusConnection;

// Backlights as sysfs shows them under a root folder (one folder per device with "type",
// "brightness" and "max_brightness"), set through the logind session, which lets the session's
// user write them without root rights.
class SysfsBacklight : public Backlight {
public:
    SysfsBacklight(); // /sys/class/backlight and the machine's system bus
    SysfsBacklight(QString root, const QDBusConnection& systemBus);
    ~SysfsBacklight() override;

    // Firmware interfaces first, then platform ones, then raw driver ones (the order the desktops
    // prefer); by name within a kind.
    QStringList devices() override;
    std::optional<BacklightLevel> level(const QString& device) override;
    bool setBrightness(const QString& device, qint64 brightness) override;

private:
    QString m_root;
    std::unique_ptr<OrgFreedesktopLogin1SessionInterface> m_session;
};
