/*
 * Asks the session's screen saver to hold off blanking and gives the hold back by cookie. inhibit
 * waits up to 5000 ms and has three outcomes: a cookie, no service (no cookie, code 0) or a
 * failure (no cookie, nonzero code). ok alone therefore does not mean that something is held.
 */
#include "platform/ScreenSaverInhibitor.h"

#include "dbus_screensaver.h"

namespace {

constexpr int timeoutMs = 5000;

// These errors say that nobody is there to ask, unlike a refusal or a timeout.
bool isAbsent(const QDBusError& error)
{
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected ||
           error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection& sessionBus)
    : m_screenSaver(std::make_unique<OrgFreedesktopScreenSaverInterface>(
          QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"), sessionBus))
{
    m_screenSaver->setTimeout(timeoutMs);
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() = default;

ScreenSaverInhibitor::Result ScreenSaverInhibitor::inhibit(const QString& application, const QString& reason)
{
    if (!m_screenSaver->connection().isConnected())
        return {};
    QDBusPendingReply<uint> reply = m_screenSaver->Inhibit(application, reason);
    reply.waitForFinished();
    if (reply.isError())
        return {std::nullopt, isAbsent(reply.error()) ? 0 : -static_cast<int>(reply.error().type())};
    return {reply.value(), 0};
}

void ScreenSaverInhibitor::release(quint32 cookie)
{
    // Fire and forget: the answer changes nothing for us.
    m_screenSaver->UnInhibit(cookie);
}
