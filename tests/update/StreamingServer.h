#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

// A loopback HTTP server whose answers the test sends piece by piece: the head (with or without a
// length), then body bytes as it likes, then the end. Paths given to `serve` answer at once; any
// other request waits.
class StreamingServer {
public:
    StreamingServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()) + path;
    }

    void serve(const QByteArray& path, const QByteArray& body) { m_whole.insert(path, body); }

    // A waiting request for the path came; the pieces below answer the latest one.
    bool asked(const QByteArray& path) const { return !m_waiting.value(path).isNull(); }
    void forget() { m_waiting.clear(); }
    void head(const QByteArray& path, std::optional<qint64> length, int status = 200)
    {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n";
        if (length)
            text += "Content-Length: " + QByteArray::number(*length) + "\r\n";
        write(path, text + "\r\n");
    }
    void body(const QByteArray& path, const QByteArray& bytes) { write(path, bytes); }
    // Bytes written for the path that the client has not taken yet.
    qint64 pending(const QByteArray& path) const
    {
        const QTcpSocket* socket = m_waiting.value(path);
        return socket ? socket->bytesToWrite() : 0;
    }
    void end(const QByteArray& path)
    {
        if (QTcpSocket* socket = m_waiting.value(path))
            socket->disconnectFromHost();
    }

private:
    void accept(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->peek(64 * 1024);
            if (!request.contains("\r\n\r\n"))
                return;
            socket->readAll();
            const QByteArray target = request.split(' ').value(1);
            if (!m_whole.contains(target)) {
                m_waiting.insert(target, socket);
                return;
            }
            const QByteArray body = m_whole.value(target);
            socket->write("HTTP/1.1 200 X\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void write(const QByteArray& path, const QByteArray& bytes)
    {
        if (QTcpSocket* socket = m_waiting.value(path)) {
            socket->write(bytes);
            socket->flush();
        }
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_whole;
    QHash<QByteArray, QPointer<QTcpSocket>> m_waiting;
};
