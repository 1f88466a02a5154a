#include "platform/PortalColorScheme.h"

#include "platform/SystemLog.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <utility>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The look stays light while the read is under way; a portal that is slower than this is none.
constexpr int timeoutMs = 3000;
// 0 is no preference and 2 prefers light; other values count as no preference.
constexpr uint preferDark = 1;

// A session without a portal, or one whose portal has no such setting, is no fault worth a line.
bool isExpected(const QDBusError& error)
{
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           error.name() == QStringLiteral("org.freedesktop.portal.Error.NotFound");
}

} // namespace

PortalColorScheme::PortalColorScheme(QObject* parent) : PortalColorScheme(QDBusConnection::sessionBus(), parent) {}

PortalColorScheme::PortalColorScheme(QDBusConnection sessionBus, QObject* parent)
    : ColorSchemeSource(parent), m_bus(std::move(sessionBus))
{
    if (!m_bus.isConnected())
        return;
    auto* owner = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty())
                    return read();
                ++m_generation; // a read still under way was the old owner's
                set(false);
            });
    // The binding delivers bus signals only to named slots. Giving the service name makes it match
    // the sender against the current owner of that name, so no other peer can change the look.
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));
    read();
}

bool PortalColorScheme::isDark(const QVariant& value)
{
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    return inner.metaType() == QMetaType::fromType<uint>() && inner.toUInt() == preferDark;
}

// SettingChanged(s namespace, s key, v value).
void PortalColorScheme::onSettingChanged(const QDBusMessage& signal)
{
    const QVariantList args = signal.arguments();
    if (args.size() != 3 || args[0].toString() != appearance || args[1].toString() != colorScheme)
        return;
    set(isDark(args[2]));
}

void PortalColorScheme::read()
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    message.setArguments({appearance, colorScheme});
    const quint64 generation = ++m_generation;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        readFinished(*watcher, generation);
    });
}

void PortalColorScheme::readFinished(const QDBusPendingCall& call, quint64 generation)
{
    if (generation != m_generation)
        return;
    const QDBusMessage reply = call.reply();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return set(isDark(reply.arguments().constFirst()));
    const QDBusError error = call.error();
    if (!m_logged && !isExpected(error)) {
        m_logged = true;
        SystemLog::write(QStringLiteral("Tavrel: デスクトップの配色を読めなかったので、明るい外観にします: ") +
                         error.name());
    }
    set(false);
}

void PortalColorScheme::set(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}
