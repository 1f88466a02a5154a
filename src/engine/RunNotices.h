#pragma once

#include <QString>

// Where the run controller's notices go: this computer's notification server and the phone. The
// controller decides which events are sent; the system's implementation, SystemRunNotices, hands
// them to Notifier and PushSender.
class RunNotices {
public:
    virtual ~RunNotices() = default;

    // An empty category gives a notice without buttons.
    virtual void toMac(const QString& body, const QString& category) = 0;
    virtual void toPhone(const QString& topic, const QString& title, const QString& body, int priority) = 0;
};
