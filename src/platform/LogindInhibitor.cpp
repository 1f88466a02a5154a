/*
 * Asks logind over D-Bus for a lock and waits for the reply, turning an error or an unusable
 * descriptor into a negative code.
 */
#include "platform/LogindInhibitor.h"

#include "dbus_login1manager.h"

namespace {

// logind answers at once; a hung bus must not hold up a run's start for long.
constexpr int timeoutMs = 5000;

// An unset error has type 0, which would read as a held lock, so Other takes its place and the
// result is never 0.
int failureCode(const QDBusError& error)
{
    return error.isValid() ? -static_cast<int>(error.type()) : -static_cast<int>(QDBusError::Other);
}

} // namespace

LogindInhibitor::LogindInhibitor(const QDBusConnection& systemBus)
    : m_manager(std::make_unique<OrgFreedesktopLogin1ManagerInterface>(
          QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), systemBus))
{
    m_manager->setTimeout(timeoutMs);
}

LogindInhibitor::~LogindInhibitor() = default;

LogindInhibitor::Lock LogindInhibitor::inhibit(const QString& what, const QString& who, const QString& why)
{
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = m_manager->Inhibit(what, who, why, QStringLiteral("block"));
    reply.waitForFinished();
    if (reply.isError())
        return {{}, failureCode(reply.error())};
    Lock lock{reply.value(), 0};
    // A reply without an error can still carry no usable descriptor; that counts as a refusal too.
    if (!lock.fd.isValid())
        lock.code = failureCode({});
    return lock;
}
