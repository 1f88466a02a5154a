#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Notifications;

// The application's notices on this computer, through the desktop's notification server. There
// is no permission to ask for on Linux: a server that answers means notices are allowed, none
// means they are off.
class Notifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged)

public:
    enum class Status { unknown, notAsked, allowed, off };
    Q_ENUM(Status)

    static inline const QString extendCategory = QStringLiteral("extend");
    static inline const QString extend30 = QStringLiteral("extend30");
    static inline const QString extend60 = QStringLiteral("extend60");
    static inline const QString updateCategory = QStringLiteral("update");
    static inline const QString openUpdate = QStringLiteral("openUpdate");
    // What a click on the notice itself reports.
    static inline const QString defaultAction = QStringLiteral("default");

    explicit Notifier(Notifications& server, QObject* parent = nullptr);

    // The system's notifier, made by the shell (SystemObjects); for the shell and the modes above it.
    static Notifier& shared();

    Status status() const { return m_status; }
    bool requesting() const { return m_requesting; }

    // Gets the chosen action's key on the main thread; set once by the shell before prepare().
    std::function<void(const QString& action)> onResponse;

    void prepare();
    void refresh();
    void request();
    // An empty category gives a notice without buttons.
    void send(const QString& body, const QString& category = {});
    // Opens the desktop's notification settings; false when it has none to open.
    bool openSettings();

Q_SIGNALS:
    void statusChanged();
    void requestingChanged();

private:
    void onAction(uint id, const QString& key);
    void publish(Status status);
    void setRequesting(bool requesting);

    Notifications& m_server;
    Status m_status = Status::unknown;
    bool m_requesting = false;
};
