/*
 * Keeps a cached copy of one Boolean D-Bus property. The constructor subscribes to changes,
 * value() fills the cache with a blocking read when nothing is known, and propertiesChanged() and
 * forget() replace or drop what is held. m_mutex guards m_known and m_value, because value() may
 * run in another thread than the slots. Both slots release it before they emit changed(), so a
 * directly connected receiver can call value() without a deadlock.
 */
#include "platform/BusFlag.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QThread>

namespace {

// A first read must not hold up the caller for long: the services answer at once or not at all.
constexpr int busTimeoutMs = 2000;

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

std::optional<bool> asFlag(const QVariant& value)
{
    // Another type counts as no answer: toBool() alone would turn the number 1 into true.
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

} // namespace

BusFlag::BusFlag(QDBusConnection bus, Address address) : m_bus(std::move(bus)), m_address(std::move(address))
{
    if (m_bus.isConnected()) {
        auto* owner = new QDBusServiceWatcher(m_address.service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        // A service that leaves, appears or changes hands makes the cached value worthless.
        connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &BusFlag::forget);
        m_bus.connect(m_address.service, m_address.path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }
    // Signals are delivered in the thread of their receiver, which needs an event loop.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

std::optional<bool> BusFlag::value()
{
    QMutexLocker lock(&m_mutex);
    if (!m_known) {
        // The lock stays held during the call, so other threads wait for this read instead of
        // starting their own. A failed read is cached as absent too.
        m_value = read();
        m_known = true;
    }
    return m_value;
}

void BusFlag::propertiesChanged(const QString& interface, const QVariantMap& values, const QStringList& invalidated)
{
    // The signal serves all interfaces of the object, and another one may have a property of the
    // same name.
    if (interface != m_address.interface)
        return;
    if (const auto it = values.constFind(m_address.property); it != values.constEnd()) {
        {
            QMutexLocker lock(&m_mutex);
            m_value = asFlag(*it);
            m_known = true;
        }
        Q_EMIT changed();
        return;
    }
    // A service may announce a change without the new value; then the next value() fetches it.
    if (invalidated.contains(m_address.property))
        forget();
}

// The next look reads the bus again.
void BusFlag::forget()
{
    {
        QMutexLocker lock(&m_mutex);
        m_known = false;
        m_value.reset();
    }
    Q_EMIT changed();
}

std::optional<bool> BusFlag::read() const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_address.service, m_address.path, propertiesInterface, QStringLiteral("Get"));
    call << m_address.interface << m_address.property;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, busTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return asFlag(reply.arguments().constFirst().value<QDBusVariant>().variant());
}
