#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The outcome of the last phone notice.
struct PushResult {
    Q_GADGET
public:
    enum class Kind { sent, failed, idle, sending };

    Kind kind = Kind::idle;
    QDateTime date;  // with sent: when the answer came
    QString message; // with failed: the text for the user

    static PushResult sent(const QDateTime& when) { return {Kind::sent, when, {}}; }
    static PushResult failed(const QString& why) { return {Kind::failed, {}, why}; }
    static PushResult idle() { return {}; }
    static PushResult sending() { return {Kind::sending, {}, {}}; }
    bool operator==(const PushResult&) const = default;
};

// Notices to the user's phone through a public push server of the ntfy kind: a small JSON message
// POSTed under a topic, shown by the phone app that subscribed to it. The topic is a secret (whoever
// knows it reads the messages), so it is never logged.
class PushSender : public QObject {
    Q_OBJECT
    Q_PROPERTY(PushResult result READ result NOTIFY resultChanged)

public:
    explicit PushSender(QObject* parent = nullptr);
    ~PushSender() override;

    // The system's sender, made by the shell (SystemObjects); for the shell and the modes above it.
    static PushSender& shared();

    PushResult result() const { return m_result; }

    // Returns at once; the answer sets result() later. Priority is clamped to 1...5.
    void send(const QString& topic, const QString& title, const QString& body, int priority);
    void sendTest(const QString& topic);

    // The server's root: the public one fixed at build time, or in the test mode a valid
    // "TAVREL_TEST_PUSH_URL".
    static QUrl endpoint();
    // The name the user gave this computer, added under every message; read once.
    static QString machineName();
    // The message body for a topic, title, body and priority.
    static QByteArray message(const QString& topic, const QString& title, const QString& body, int priority);
    // The topic as a QR code for the phone's camera, drawn at 2 pixels per point.
    static std::optional<QImage> qrImage(const QString& text, double points);

    static QString newTopic();
    static bool isValidTopic(const QString& topic);

Q_SIGNALS:
    void resultChanged();

private:
    void finished(QNetworkReply* reply);
    void setResult(const PushResult& result);

    QNetworkAccessManager* m_network;
    PushResult m_result;
};
