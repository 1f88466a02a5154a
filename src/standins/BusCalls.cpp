/*
 * Wraps blocking D-Bus method calls to logind, systemd, UPower and the screen saver. Requests go
 * out through one helper, and the reply is then turned either into a StepResult or, for property
 * reads, into an optional value. No state is kept here: the caller supplies the connection each
 * time. An error reply becomes a failed result or an empty optional, so callers need not look at
 * D-Bus messages themselves.
 */
#include "standins/BusCalls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <csignal>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString systemd1 = QStringLiteral("org.freedesktop.systemd1");
const QString systemd1Path = QStringLiteral("/org/freedesktop/systemd1");
const QString systemd1Manager = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString upower = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& iface,
                  const QString& method, const QVariantList& args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, iface, method);
    message.setArguments(args);
    return bus.call(message);
}

// Anything but a proper reply counts as failure, which covers error messages and the invalid
// message that comes back when the call could not be made.
bool failed(const QDBusMessage& reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

// The message text is optional in D-Bus errors, so the error name stands in when it is empty.
QString errorOf(const QDBusMessage& reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

StepResult resultOf(const QDBusMessage& reply)
{
    return failed(reply) ? StepResult::failed(errorOf(reply)) : StepResult::done();
}

std::optional<QVariant> property(const QDBusConnection& bus, const QString& service, const QString& path,
                                 const QString& iface, const QString& name)
{
    const QDBusMessage reply = call(bus, service, path, properties, QStringLiteral("Get"), {iface, name});
    if (failed(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    // Get wraps its result in a D-Bus variant, so the value is taken out of the QDBusVariant
    // first; converting the argument directly would not give the bool.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// Walks the array of structures by hand. The fields have to be read in exactly the order of the
// signature a(ssssuu): four strings, then the two unsigned numbers uid and pid.
QList<Inhibitor> inhibitorsOf(const QDBusArgument& arg)
{
    QList<Inhibitor> locks;
    arg.beginArray();
    while (!arg.atEnd()) {
        Inhibitor lock;
        arg.beginStructure();
        arg >> lock.what >> lock.who >> lock.why >> lock.mode >> lock.uid >> lock.pid;
        arg.endStructure();
        locks << lock;
    }
    arg.endArray();
    return locks;
}

} // namespace

namespace BusCalls {

StepResult suspend(const QDBusConnection& system)
{
    // The argument is logind's "interactive" flag: with false, missing rights give an error reply
    // instead of a password prompt.
    return resultOf(call(system, login1, login1Path, login1Manager, QStringLiteral("Suspend"), {false}));
}

InhibitorList listInhibitors(const QDBusConnection& system)
{
    const QDBusMessage reply = call(system, login1, login1Path, login1Manager, QStringLiteral("ListInhibitors"));
    if (failed(reply))
        return {{}, StepResult::failed(errorOf(reply))};
    // The signature is checked before demarshalling, because inhibitorsOf reads the structure
    // blindly. It also ensures that constFirst has an argument to return. On a mismatch the
    // signature received serves as the error text.
    if (reply.signature() != QStringLiteral("a(ssssuu)"))
        return {{}, StepResult::failed(reply.signature())};
    return {inhibitorsOf(reply.arguments().constFirst().value<QDBusArgument>()), StepResult::done()};
}

StepResult reloadLogind(const QDBusConnection& system)
{
    // Units are reloaded first; if that fails, logind gets no signal and the caller sees the first
    // error.
    const StepResult reloaded =
        resultOf(call(system, systemd1, systemd1Path, systemd1Manager, QStringLiteral("Reload")));
    if (!reloaded.ok())
        return reloaded;
    // "main" limits the signal to the service's main process. The signal number is passed as int
    // because KillUnit expects a signed 32-bit argument.
    return resultOf(call(system, systemd1, systemd1Path, systemd1Manager, QStringLiteral("KillUnit"),
                         {QStringLiteral("systemd-logind.service"), QStringLiteral("main"), int(SIGHUP)}));
}

std::optional<bool> upowerLidClosed(const QDBusConnection& system)
{
    // Presence is asked first, since LidIsClosed alone cannot tell an open lid from a missing one.
    const auto present = property(system, upower, upowerPath, upower, QStringLiteral("LidIsPresent"));
    if (!present || !present->toBool())
        return std::nullopt;
    const auto closed = property(system, upower, upowerPath, upower, QStringLiteral("LidIsClosed"));
    if (!closed)
        return std::nullopt;
    return closed->toBool();
}

std::optional<bool> logindLidClosed(const QDBusConnection& system)
{
    const auto closed = property(system, login1, login1Path, login1Manager, QStringLiteral("LidClosed"));
    // No reply and "false" both end as nullopt, so this function returns either true or nothing.
    if (!closed || !closed->toBool())
        return std::nullopt;
    return true;
}

StepResult activateScreenSaver(const QDBusConnection& session)
{
    return resultOf(call(session, QStringLiteral("org.freedesktop.ScreenSaver"),
                         QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                         QStringLiteral("SetActive"), {true}));
}

} // namespace BusCalls
