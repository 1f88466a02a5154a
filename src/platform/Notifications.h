#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The desktop's notification server. Texts are given as plain text; the implementation makes them
// safe for a server that reads markup. Production wires the org.freedesktop.Notifications client
// once; tests give a fake or run it against the fake desktop.
class Notifications : public QObject {
    Q_OBJECT
public:
    struct Action {
        QString key;   // what actionInvoked reports
        QString label; // the button's text
    };
    struct Message {
        QString appName;
        QString title;
        QString body;
        QList<Action> actions;
        QString desktopEntry; // the launcher's id, so the desktop can tell whose notice it is
    };
    // The server's id of a shown notice, or why it could not be shown.
    struct Sent {
        std::optional<uint> id;
        QString error;
    };

    using QObject::QObject;
    ~Notifications() override = default;

    // Whether a server answers: nothing, or why not. `done` runs later on this object's thread.
    virtual void probe(std::function<void(const std::optional<QString>& error)> done) = 0;
    // Shows a notice; `done` runs later on this object's thread.
    virtual void notify(const Message& message, std::function<void(const Sent&)> done) = 0;
    // Opens the desktop's notification settings; false when there are none to open.
    virtual bool openSettings() = 0;

    static Notifications& shared();
    static void setShared(Notifications* notifications); // not owned; nullptr goes back to the default

Q_SIGNALS:
    // The user chose an action of one of the notices this object showed; never for another's.
    void actionInvoked(uint id, const QString& key);
};
