/*
 * Lets tests talk to mock services on the system and session buses. Method calls pass through one
 * blocking helper, and the list readers turn its replies into plain structs. Services are started
 * as child processes or stopped by signal, and in both cases the bus name gaining or losing its
 * owner tells when the change has happened.
 */
#include "fake-desktop/FakeDesktop.h"

#include "support/TestEnv.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTest>

#include <csignal>

namespace FakeDesktop {

namespace {

const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// Blocks for up to 30 seconds. A failure comes back as an error message instead of a reply, so
// callers have to look at the message type.
QDBusMessage call(Bus bus, const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return connection(bus).call(message, QDBus::Block, 30000);
}

// Reads a reply whose first argument is an array of structures. An error reply or one without
// arguments gives an empty list, the same as an empty array. The read function must extract the
// fields in the order they have on the bus.
template <typename Entry, typename Read> QList<Entry> readArray(const QDBusMessage& reply, Read read)
{
    QList<Entry> entries;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return entries;
    // Has to be const: QDBusArgument picks its reading overloads for const objects, while the
    // non-const beginStructure is for writing.
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        Entry entry;
        array.beginStructure();
        read(array, entry);
        array.endStructure();
        entries << entry;
    }
    array.endArray();
    return entries;
}

} // namespace

bool active()
{
    // Only presence is tested, so a variable set to an empty text counts too.
    return qEnvironmentVariableIsSet("TAVREL_FAKE_DESKTOP") && qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS") &&
           qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

QDBusConnection connection(Bus bus)
{
    return bus == Bus::system ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

QDBusMessage mockCall(Bus bus, const QString& service, const QString& path, const QString& method,
                      const QVariantList& args)
{
    return call(bus, service, path, mockInterface, method, args);
}

bool setProperty(Bus bus, const QString& service, const QString& path, const QString& interface, const QString& name,
                 const QVariant& value)
{
    // Set takes its value as a D-Bus variant, hence the QDBusVariant wrapper; passed bare, the
    // value would go out under its own type and not match the method's signature.
    const QDBusMessage reply = call(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Set"), {interface, name, QVariant::fromValue(QDBusVariant(value))});
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return TestEnv::waitUntil(condition, timeoutMs);
}

bool waitForName(Bus bus, const QString& name, bool owned, int timeoutMs)
{
    QDBusConnectionInterface* daemon = connection(bus).interface();
    if (!daemon)
        return false;
    return waitUntil([&] { return daemon->isServiceRegistered(name).value() == owned; }, timeoutMs);
}

std::optional<uint> ownerPid(Bus bus, const QString& name)
{
    QDBusConnectionInterface* daemon = connection(bus).interface();
    if (!daemon)
        return std::nullopt;
    // The reply is invalid when the name has no owner, which becomes nullopt.
    const QDBusReply<uint> pid = daemon->servicePid(name);
    if (!pid.isValid())
        return std::nullopt;
    return pid.value();
}

bool stopService(Bus bus, const QString& name)
{
    const std::optional<uint> pid = ownerPid(bus, name);
    // To kill(), 0 means the caller's whole process group, and 1 is the init process; neither may
    // get the signal.
    if (!pid || *pid <= 1)
        return false;
    ::kill(static_cast<pid_t>(*pid), SIGTERM);
    // Sending the signal only asks the process to end, so success is judged by the name losing its
    // owner.
    return waitForName(bus, name, false);
}

// Gives null when the template folder is not set, the process does not start or the name stays
// without an owner.
std::unique_ptr<StartedMock> StartedMock::start(const QString& templateName, Bus bus, const QString& name)
{
    const QString folder = qEnvironmentVariable("TAVREL_FAKE_DESKTOP_TEMPLATES");
    const QString python = qEnvironmentVariable("TAVREL_FAKE_DESKTOP_PYTHON", QStringLiteral("/usr/bin/python3"));
    if (folder.isEmpty())
        return nullptr;
    const QString path = folder + QLatin1Char('/') + templateName + QStringLiteral(".py");
    std::unique_ptr<StartedMock> mock(new StartedMock);
    // The mock's error output appears with the test's own, while its standard output stays in the
    // QProcess.
    mock->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString busFlag = bus == Bus::system ? QStringLiteral("--system") : QStringLiteral("--session");
    mock->m_process.start(
        python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), busFlag, QStringLiteral("--template"), path});
    // On this early return the unique_ptr runs the destructor, so a process that did start is
    // stopped as well.
    if (!mock->m_process.waitForStarted(30000) || !waitForName(bus, name, true))
        return nullptr;
    return mock;
}

StartedMock::~StartedMock()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first and kills only after 10 seconds. The last wait collects a killed process before
    // the QProcess member is destroyed; after a normal end it returns at once.
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(10000);
}

// Uses logind's own Manager interface, unlike the screen saver list, which comes from a helper
// method on the mock interface.
QList<Inhibitor> logindInhibitors()
{
    const QDBusMessage reply = call(Bus::system, logind, logindPath, QStringLiteral("org.freedesktop.login1.Manager"),
                                    QStringLiteral("ListInhibitors"), {});
    return readArray<Inhibitor>(
        reply, [](const QDBusArgument& a, Inhibitor& e) { a >> e.what >> e.who >> e.why >> e.mode >> e.uid >> e.pid; });
}

QList<ScreenSaverInhibit> screenSaverInhibits()
{
    const QDBusMessage reply = mockCall(Bus::session, screenSaver, screenSaverPath, QStringLiteral("ListInhibits"));
    return readArray<ScreenSaverInhibit>(reply, [](const QDBusArgument& a, ScreenSaverInhibit& e) {
        a >> e.cookie >> e.application >> e.reason >> e.pid;
    });
}

} // namespace FakeDesktop
