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

// A small HTTP server on 127.0.0.1 for the tests of network clients: each path answers with a status and a
// body, or never answers at all. It counts the requests it got. With a certificate it speaks TLS.
class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool stall = false;
        QByteArray location; // a redirect's target
        QByteArray contentType;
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
    const QList<QByteArray>& requests() const { return m_requests; }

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
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray target = buffer->split(' ').value(1);
            m_requests << target;
            // A route names the target as sent, or its path whatever the query.
            const QByteArray path = target.left(target.contains('?') ? target.indexOf('?') : target.size());
            const Reply reply = m_routes.value(target, m_routes.value(path, Reply{404, "not here", false, {}, {}}));
            if (reply.stall)
                return;
            QByteArray headers = reply.location.isEmpty() ? QByteArray() : "Location: " + reply.location + "\r\n";
            if (!reply.contentType.isEmpty())
                headers += "Content-Type: " + reply.contentType + "\r\n";
            socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n" + headers + "Content-Length: " +
                          QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, Reply> m_routes;
    QList<QByteArray> m_requests;
};
