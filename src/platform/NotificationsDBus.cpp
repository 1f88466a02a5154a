#include "platform/NotificationsDBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The desktop's settings program, with its notifications page.
const QString settingsProgram = QStringLiteral("/usr/bin/gnome-control-center");

QDBusMessage method(const QString& name, const QVariantList& args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, name);
    message.setArguments(args);
    return message;
}

// Runs `handle` with the finished call on the receiver's thread, then lets the watcher go.
template <typename Handle> void whenDone(const QDBusPendingCall& call, QObject* receiver, Handle handle)
{
    auto* watcher = new QDBusPendingCallWatcher(call, receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver, [watcher, handle] {
        watcher->deleteLater();
        handle(*watcher);
    });
}

QStringList actionList(const QList<Notifications::Action>& actions)
{
    QStringList list;
    for (const Notifications::Action& action : actions)
        list << action.key << action.label;
    return list;
}

} // namespace

NotificationsDBus::NotificationsDBus(QDBusConnection bus, QObject* parent)
    : Notifications(parent), m_bus(std::move(bus))
{
    // The binding delivers bus signals only to named slots. Giving the service name makes it match
    // the sender against the current owner of that name.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void NotificationsDBus::probe(std::function<void(const std::optional<QString>& error)> done)
{
    whenDone(m_bus.asyncCall(method(QStringLiteral("GetCapabilities"))), this, [done](const QDBusPendingCall& call) {
        if (call.isError())
            done(call.error().message());
        else
            done(std::nullopt);
    });
}

void NotificationsDBus::notify(const Message& message, std::function<void(const Sent&)> done)
{
    // Asked each time: a server that replaced the last one may read markup differently.
    whenDone(m_bus.asyncCall(method(QStringLiteral("GetCapabilities"))), this,
             [this, message, done](const QDBusPendingCall& call) {
                 // Without an answer the body is escaped anyway: entities shown as text are the
                 // lesser harm than another program's text read as markup.
                 const QDBusPendingReply<QStringList> reply(call);
                 const bool markup = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
                 send(message, markup, done);
             });
}

void NotificationsDBus::send(const Message& message, bool markup, std::function<void(const Sent&)> done)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    if (!message.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), message.desktopEntry);
    const QVariantList args{
        message.appName,
        uint(0), // replaces no earlier notice
        QString(),       message.title, markup ? escapeMarkup(message.body) : message.body, actionList(message.actions),
        hints,           int(-1)}; // the server's own time-out
    whenDone(m_bus.asyncCall(method(QStringLiteral("Notify"), args)), this, [this, done](const QDBusPendingCall& call) {
        const QDBusPendingReply<uint> reply(call);
        if (reply.isError()) {
            done({std::nullopt, reply.error().message()});
            return;
        }
        m_ours.insert(reply.value());
        done({reply.value(), {}});
    });
}

bool NotificationsDBus::openSettings()
{
    if (!QFileInfo(settingsProgram).isExecutable())
        return false;
    return QProcess::startDetached(settingsProgram, {QStringLiteral("notifications")});
}

QString NotificationsDBus::escapeMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

void NotificationsDBus::onActionInvoked(uint id, const QString& key)
{
    if (!m_ours.contains(id))
        return;
    Q_EMIT actionInvoked(id, key);
}

void NotificationsDBus::onClosed(uint id, uint)
{
    m_ours.remove(id);
}
