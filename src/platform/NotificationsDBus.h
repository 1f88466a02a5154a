#pragma once

#include "platform/Notifications.h"

#include <QDBusConnection>
#include <QSet>

// org.freedesktop.Notifications on the session bus. Answers are taken only from the owner of the
// server's name and only for the ids this client was given, so another program's notices (or a
// signal forged by another peer) never reach the application.
class NotificationsDBus : public Notifications {
    Q_OBJECT
public:
    explicit NotificationsDBus(QDBusConnection bus, QObject* parent = nullptr);

    void probe(std::function<void(const std::optional<QString>& error)> done) override;
    void notify(const Message& message, std::function<void(const Sent&)> done) override;
    bool openSettings() override;

    // Whether the server gave this client the id (and has not closed it since).
    bool isOurs(uint id) const { return m_ours.contains(id); }

    // &, < and > as entities, for a server that reads the body as markup.
    static QString escapeMarkup(const QString& text);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    void send(const Message& message, bool markup, std::function<void(const Sent&)> done);

    QDBusConnection m_bus;
    QSet<uint> m_ours;
};
