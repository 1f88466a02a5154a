#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>
#include <utility>

// A small HTTP server on 127.0.0.1 for the tests of network clients: each path answers with a status and a
// body, or not until the test says so. It keeps the requests it got, with their bodies. With a certificate
// it speaks TLS.
class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool stall = false;  // no answer until answerStalled()
        QByteArray location; // a redirect's target
        QByteArray contentType;
    };
    struct Request {
        QByteArray head; // the request line and the headers
        QByteArray body;
    };

    LoopbackServer() : m_server(std::make_unique<QTcpServer>()) { listen(); }
    LoopbackServer(const QSslCertificate& certificate, const QSslKey& key)
    {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        server->setSslConfiguration(tls);
        m_server = std::move(server);
        listen();
    }

    void route(const QByteArray& path, Reply reply) { m_routes.insert(path, std::move(reply)); }
    void serve(const QByteArray& path, int status, const QByteArray& body)
    {
        route(path, {status, body, false, {}, {}});
    }
    QString url(const QString& path, const QString& scheme = QStringLiteral("http")) const
    {
        return scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_server->serverPort()) + path;
    }
    // An address on a loopback port that was just free and now has nobody listening.
    static QString closedUrl(const QString& path)
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        return QStringLiteral("http://127.0.0.1:") + QString::number(closed.serverPort()) + path;
    }
    // The targets asked for, and the whole requests, in the order they came.
    const QList<QByteArray>& requests() const { return m_requests; }
    const QList<Request>& received() const { return m_received; }
    // Answers every request that is waiting for an answer so far.
    void answerStalled(const Reply& reply)
    {
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_stalled, {}))
            if (socket)
                answer(socket, reply);
    }

private:
    void listen()
    {
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }

    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const std::optional<Request> request = complete(*buffer);
            if (!request)
                return;
            buffer->clear();
            m_received << *request;
            const QByteArray target = request->head.split(' ').value(1);
            m_requests << target;
            // A route names the target as sent, or its path whatever the query.
            const QByteArray path = target.left(target.contains('?') ? target.indexOf('?') : target.size());
            const Reply reply = m_routes.value(target, m_routes.value(path, Reply{404, "not here", false, {}, {}}));
            if (reply.stall)
                m_stalled << socket;
            else
                answer(socket, reply);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    // The request once its head and as much body as it announces have come.
    static std::optional<Request> complete(const QByteArray& buffer)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return std::nullopt;
        return Request{head, buffer.mid(end + 4, length)};
    }

    static void answer(QTcpSocket* socket, const Reply& reply)
    {
        QByteArray headers = reply.location.isEmpty() ? QByteArray() : "Location: " + reply.location + "\r\n";
        if (!reply.contentType.isEmpty())
            headers += "Content-Type: " + reply.contentType + "\r\n";
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n" + headers + "Content-Length: " +
                      QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, Reply> m_routes;
    QList<QByteArray> m_requests;
    QList<Request> m_received;
    QList<QPointer<QTcpSocket>> m_stalled;
};
