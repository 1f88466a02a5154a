/*
 * Forwards each notice unchanged to the notifier or push sender given at construction, with no
 * filtering by settings here.
 */
#include "engine/SystemRunNotices.h"

#include "services/Notifier.h"
#include "services/PushSender.h"

void SystemRunNotices::toMac(const QString& body, const QString& category)
{
    m_notifier.send(body, category);
}

void SystemRunNotices::toPhone(const QString& topic, const QString& title, const QString& body, int priority)
{
    m_push.send(topic, title, body, priority);
}
