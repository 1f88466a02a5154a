#include "platform/MutterIdleSource.h"

#include "dbus_mutteridle.h"

namespace {

// Read about seven times a second while dimmed: a slow answer is as good as none.
constexpr int timeoutMs = 500;

} // namespace

MutterIdleSource::MutterIdleSource(const QDBusConnection& sessionBus)
    : m_monitor(std::make_unique<OrgGnomeMutterIdleMonitorInterface>(
          QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
          sessionBus))
{
    m_monitor->setTimeout(timeoutMs);
}

MutterIdleSource::~MutterIdleSource() = default;

std::optional<double> MutterIdleSource::seconds()
{
    QDBusPendingReply<qulonglong> reply = m_monitor->GetIdletime();
    reply.waitForFinished();
    if (reply.isError())
        return std::nullopt;
    return static_cast<double>(reply.value()) / 1000.0;
}
