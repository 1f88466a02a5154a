#include "platform/PowerSource.h"

#include "platform/SysfsPowerSource.h"
#include "platform/UPowerPowerSource.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>

#include <atomic>

namespace {

std::atomic<PowerSource*> replacement{nullptr};

// UPower when the system bus has it running or can start it; else the kernel's own files.
bool upowerOnBus()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    const QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return false;
    const QString name = QStringLiteral("org.freedesktop.UPower");
    if (daemon->isServiceRegistered(name).value())
        return true;
    return daemon->activatableServiceNames().value().contains(name);
}

// Made on first use from any thread (the sample recorder reads power on its own queue); its change
// polling belongs to the main thread. Kept for the life of the process.
PowerSource& defaultSource()
{
    static PowerSource* const source = [] {
        PowerSource* s = nullptr;
        if (upowerOnBus()) {
            auto* upower = new UPowerPowerSource();
            // Qt's bus connections end with the process; ours must not hold one past the
            // application object (its thread pool has finished by then).
            if (QCoreApplication* app = QCoreApplication::instance())
                QObject::connect(app, &QObject::destroyed, [upower] { upower->closeBus(); });
            s = upower;
        } else {
            s = new SysfsPowerSource();
        }
        if (QCoreApplication* app = QCoreApplication::instance(); app && s->thread() != app->thread())
            s->moveToThread(app->thread());
        return s;
    }();
    return *source;
}

} // namespace

PowerSource& PowerSource::shared()
{
    if (PowerSource* s = replacement.load())
        return *s;
    return defaultSource();
}

void PowerSource::setShared(PowerSource* source)
{
    replacement.store(source);
}
