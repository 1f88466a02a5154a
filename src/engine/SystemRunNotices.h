#pragma once

#include "engine/RunNotices.h"

class Notifier;
class PushSender;

// The run controller's notices as this system sends them: to the notification server through the
// notifier, to the phone through the push sender. Both outlive it.
class SystemRunNotices : public RunNotices {
public:
    SystemRunNotices(Notifier& notifier, PushSender& push) : m_notifier(notifier), m_push(push) {}

    void toMac(const QString& body, const QString& category) override;
    void toPhone(const QString& topic, const QString& title, const QString& body, int priority) override;

private:
    Notifier& m_notifier;
    PushSender& m_push;
};
