/*
 * Tracks whether desktop notices can be shown, sends them, and passes the user's choice back.
 * prepare() connects the server's action signal and starts the first refresh(); a probe of the
 * server then decides the status asynchronously, and send() lets a notice out only while that
 * status is allowed. Without a bundle identifier no probe is made. Action keys travel from
 * actionsFor() to the server and return through onAction() to onResponse.
 */
#include "services/Notifier.h"

#include "model/AppInfo.h"
#include "model/InfoPlist.h"
#include "model/L.h"
#include "model/Snapshot.h"
#include "platform/Notifications.h"
#include "platform/SystemLog.h"
#include "services/SystemInstance.h"

#include <QPointer>

namespace {

// The application folder's identifier; empty when the program runs outside one.
QString bundleIdentifier()
{
    return InfoPlist::string(InfoPlist::main(), QStringLiteral("CFBundleIdentifier"));
}

std::optional<Notifier::Status> snapshotStatus()
{
    const QString key = QStringLiteral("TAVREL_SNAPSHOT_NOTIFY");
    if (!Snapshot::isRequested() || !Snapshot::env().contains(key))
        return std::nullopt;
    const QString value = Snapshot::env().value(key);
    if (value == QStringLiteral("on"))
        return Notifier::Status::allowed;
    if (value == QStringLiteral("notasked"))
        return Notifier::Status::notAsked;
    // With the variable present, any other value, an empty one included, means off; only an absent
    // variable leads to the real probe.
    return Notifier::Status::off;
}

QList<Notifications::Action> actionsFor(const QString& category)
{
    QList<Notifications::Action> actions{{Notifier::defaultAction, AppInfo::name()}};
    if (category == Notifier::extendCategory) {
        actions.append({Notifier::extend30, L(QStringLiteral("＋30分"))});
        actions.append({Notifier::extend60, L(QStringLiteral("＋1時間"))});
    } else if (category == Notifier::updateCategory) {
        actions.append({Notifier::openUpdate, L(QStringLiteral("ダウンロードのページを開く"))});
    }
    return actions;
}

} // namespace

Notifier::Notifier(Notifications& server, QObject* parent) : QObject(parent), m_server(server) {}

Notifier& Notifier::shared()
{
    return SystemInstance<Notifier>::get();
}

void Notifier::prepare()
{
    if (bundleIdentifier().isEmpty()) {
        publish(Status::off);
        return;
    }
    // A unique connection keeps a repeated prepare() from delivering each action twice.
    connect(&m_server, &Notifications::actionInvoked, this, &Notifier::onAction, Qt::UniqueConnection);
    refresh();
}

void Notifier::refresh()
{
    if (const std::optional<Status> fake = snapshotStatus()) {
        // Queued so that the made-up status arrives after refresh() has returned, as a caller must
        // expect of a probe's answer too.
        QMetaObject::invokeMethod(
            this, [this, status = *fake] { publish(status); }, Qt::QueuedConnection);
        return;
    }
    if (bundleIdentifier().isEmpty())
        return;
    // The answer may come after this object is gone, so the callback holds a guarded pointer
    // instead of a bare this.
    m_server.probe([self = QPointer(this)](const std::optional<QString>& error) {
        if (self)
            self->publish(error ? Status::off : Status::allowed);
    });
}

void Notifier::request()
{
    // A second request while one is under way is dropped; the callback below lifts the block.
    if (bundleIdentifier().isEmpty() || m_requesting)
        return;
    setRequesting(true);
    m_server.probe([self = QPointer(this)](const std::optional<QString>& error) {
        if (error)
            SystemLog::write(QStringLiteral("Tavrel: 通知の許可を求められませんでした: ") + *error);
        if (!self)
            return;
        self->setRequesting(false);
        // The probe's answer is used here only for the log. The status comes from this refresh,
        // which probes again or takes the snapshot value.
        self->refresh();
    });
}

void Notifier::send(const QString& body, const QString& category)
{
    // Unknown counts as not allowed, so a notice sent before the first answer is logged and
    // dropped, not kept for later.
    if (m_status != Status::allowed) {
        SystemLog::write(QStringLiteral("Tavrel: 通知がオフのため出しませんでした: ") + body);
        return;
    }
    const Notifications::Message message{AppInfo::name(), AppInfo::name(), body, actionsFor(category),
                                         bundleIdentifier()};
    m_server.notify(message, [](const Notifications::Sent& sent) {
        if (!sent.id)
            SystemLog::write(QStringLiteral("Tavrel: 通知を出せませんでした: ") + sent.error);
    });
}

bool Notifier::openSettings()
{
    if (m_server.openSettings())
        return true;
    SystemLog::write(QStringLiteral("Tavrel: 通知の設定を開けませんでした"));
    return false;
}

void Notifier::onAction(uint, const QString& key)
{
    // The response runs from the event loop, outside the server's signal. onResponse is looked up
    // at that moment, and the call is discarded if the notifier has been destroyed by then.
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            if (onResponse)
                onResponse(key);
        },
        Qt::QueuedConnection);
}

void Notifier::publish(Status status)
{
    // Every answer is published, equal or not, so that observers can rely on one per refresh.
    m_status = status;
    Q_EMIT statusChanged();
}

void Notifier::setRequesting(bool requesting)
{
    if (m_requesting == requesting)
        return;
    m_requesting = requesting;
    Q_EMIT requestingChanged();
}
