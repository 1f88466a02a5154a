#include "platform/Notifications.h"

#include "platform/NotificationsDBus.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <atomic>

namespace {

std::atomic<Notifications*> replacement{nullptr};

} // namespace

Notifications& Notifications::shared()
{
    if (Notifications* n = replacement.load())
        return *n;
    // Kept for the life of the process; its replies and signals arrive on the main thread.
    static NotificationsDBus* const client = [] {
        auto* c = new NotificationsDBus(QDBusConnection::sessionBus());
        if (QCoreApplication* app = QCoreApplication::instance(); app && c->thread() != app->thread())
            c->moveToThread(app->thread());
        return c;
    }();
    return *client;
}

void Notifications::setShared(Notifications* notifications)
{
    replacement.store(notifications);
}
