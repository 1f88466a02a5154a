/*
 * Chooses once how idle time is measured and hands out that source. chooseSource() tries the X
 * extension, then Mutter's idle monitor, and settles for the screen saver service without testing
 * for it. A service that appears after the choice is not picked up.
 */
#include "platform/IdleSource.h"

#include "platform/MutterIdleSource.h"
#include "platform/ScreenSaverIdleSource.h"
#include "platform/X11IdleSource.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>

namespace {

IdleSource* replacement = nullptr;

// Under Wayland an X server (XWayland) sees only the input of X programs, so the extension counts
// only in an X session.
bool isX11Session()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool hasService(const QDBusConnection& bus, const QString& name)
{
    QDBusConnectionInterface* daemon = bus.interface();
    // interface() is null without a bus connection, which counts as the service being absent.
    return daemon && daemon->isServiceRegistered(name).value();
}

IdleSource* chooseSource()
{
    if (isX11Session()) {
        auto* x11 = new X11IdleSource();
        if (x11->available())
            return x11;
        delete x11;
    }
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (hasService(session, QStringLiteral("org.gnome.Mutter.IdleMonitor")))
        return new MutterIdleSource(session);
    return new ScreenSaverIdleSource(session);
}

} // namespace

IdleSource& IdleSource::shared()
{
    if (replacement)
        return *replacement;
    // The choice depends on the platform name, so the first call that gets here must come after
    // the QGuiApplication exists.
    static IdleSource* const source = chooseSource();
    return *source;
}

void IdleSource::setShared(IdleSource* source)
{
    replacement = source;
}
