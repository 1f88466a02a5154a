/*
 * Asks the session's screen saver service over D-Bus for the idle time. seconds blocks until the
 * reply arrives or 500 ms have passed; an error reply, the timeout included, gives nullopt.
 */
#include "platform/ScreenSaverIdleSource.h"

#include "dbus_screensaver.h"

namespace {

constexpr int timeoutMs = 500;

} // namespace

ScreenSaverIdleSource::ScreenSaverIdleSource(const QDBusConnection& sessionBus)
    : m_screenSaver(std::make_unique<OrgFreedesktopScreenSaverInterface>(
          QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"), sessionBus))
{
    m_screenSaver->setTimeout(timeoutMs);
}

ScreenSaverIdleSource::~ScreenSaverIdleSource() = default;

std::optional<double> ScreenSaverIdleSource::seconds()
{
    QDBusPendingReply<uint> reply = m_screenSaver->GetSessionIdleTime();
    reply.waitForFinished();
    if (reply.isError())
        return std::nullopt;
    return static_cast<double>(reply.value());
}
