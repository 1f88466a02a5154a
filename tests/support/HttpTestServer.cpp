/*
 * Collects each connection's bytes until a whole request is there, records it, then answers by
 * path from the table and closes the connection. The work runs in slots, so requests are served
 * only while events are processed.
 */
#include "HttpTestServer.h"

#include <QTcpSocket>

HttpTestServer::HttpTestServer()
{
    // With no port given the system picks a free one, which base() reads back.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::accept);
}

QString HttpTestServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

QList<QByteArray> HttpTestServer::targets() const
{
    QList<QByteArray> out;
    for (const Request& r : m_requests)
        out << r.target;
    return out;
}

void HttpTestServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* buffer = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] { read(socket, *buffer); });
        // The buffer lives as long as the connection; a stalled one keeps it until the client
        // hangs up.
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
    }
}

void HttpTestServer::read(QTcpSocket* socket, QByteArray& buffer)
{
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // A request may come in pieces; the next readyRead tries again with the longer buffer.
    if (end < 0)
        return;
    const QByteArray head = buffer.left(end);
    qsizetype length = 0;
    for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    if (buffer.size() < end + 4 + length)
        return;
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    Request request{requestLine.value(0), requestLine.value(1), head, buffer.mid(end + 4, length)};
    buffer.clear();
    m_requests.append(request);
    // The query is dropped for the lookup only: /a?x=1 is answered as /a but recorded in full.
    const QByteArray path =
        request.target.left(request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
    const Answer answer = m_answers.value(path, Answer{404, "not found", {}, false});
    // The request is already recorded, so a stalled one still shows in requests().
    if (answer.stall)
        return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
    for (const auto& [name, value] : answer.headers)
        reply += name + ": " + value + "\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    reply += answer.body;
    socket->write(reply);
    socket->disconnectFromHost();
}
