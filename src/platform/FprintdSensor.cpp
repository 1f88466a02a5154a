/*
 * Asks fprintd in two blocking steps whether a fingerprint could be used: first for the default
 * reader, then, at the object path this returned, for the enrolled fingers. state() maps error
 * names and empty replies to its answers, and the first step that fails ends the query. Only the
 * connection is kept between calls, so each one asks anew and may wait for the timeout twice.
 */
#include "platform/FprintdSensor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {

const QString service = QStringLiteral("net.reactivated.Fprint");
const QString noDevice = QStringLiteral("net.reactivated.Fprint.Error.NoSuchDevice");
const QString noPrints = QStringLiteral("net.reactivated.Fprint.Error.NoEnrolledPrints");
const QString unknownService = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");

// fprintd is started on demand by the bus, so the first answer may take a moment.
constexpr int timeoutMs = 5000;

QDBusMessage call(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    // Errors and timeouts come back as messages too, so callers must check the type before the
    // arguments.
    return bus.call(message, QDBus::Block, timeoutMs);
}

} // namespace

FprintdSensor::FprintdSensor(QDBusConnection bus) : m_bus(std::move(bus)) {}

FingerprintSensor::State FprintdSensor::state()
{
    // Without a bus no service can be reached, which counts the same as having no reader.
    if (!m_bus.isConnected())
        return State::noReader;
    const QDBusMessage device =
        call(m_bus, QStringLiteral("/net/reactivated/Fprint/Manager"), QStringLiteral("net.reactivated.Fprint.Manager"),
             QStringLiteral("GetDefaultDevice"));
    // A missing reader or service is an ordinary state of a machine; other errors, a timeout among
    // them, are failures.
    if (device.type() == QDBusMessage::ErrorMessage)
        return device.errorName() == noDevice || device.errorName() == unknownService ? State::noReader : State::failed;
    if (device.arguments().isEmpty())
        return State::failed;
    const QString path = device.arguments().constFirst().value<QDBusObjectPath>().path();
    // An empty user name asks for the fingers of the calling user.
    const QDBusMessage fingers = call(m_bus, path, QStringLiteral("net.reactivated.Fprint.Device"),
                                      QStringLiteral("ListEnrolledFingers"), {QString()});
    if (fingers.type() == QDBusMessage::ErrorMessage)
        return fingers.errorName() == noPrints ? State::noFingers : State::failed;
    if (fingers.arguments().isEmpty())
        return State::failed;
    // An empty list says the same as the NoEnrolledPrints error.
    return fingers.arguments().constFirst().toStringList().isEmpty() ? State::noFingers : State::ready;
}
