#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

// A small HTTP/1.1 server on the loopback address for tests: answers each path from a table,
// records the requests, and can leave a request unanswered to stall the client.
class HttpTestServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers; // extra header lines
        bool stall = false;                               // never answer
    };
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray head;
        QByteArray body;
    };

    HttpTestServer();

    // Paths without an answer get 404.
    void answer(const QByteArray& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    QString base() const; // "http://127.0.0.1:PORT"
    QString url(const QString& path) const { return base() + path; }
    const QList<Request>& requests() const { return m_requests; }
    QList<QByteArray> targets() const;

private:
    void accept();
    void read(QTcpSocket* socket, QByteArray& buffer);

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
};
