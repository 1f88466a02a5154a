/*
 * Lets one process per key hold a lock and a local socket, and lets a later one ask it a one-line
 * question. claim() takes the lock and listens; accept() connects each peer to answer(), which
 * replies with one word and hangs up. askFirst() is the other side: it connects, sends the request
 * and blocks until a word arrives or its time is up. Both sides derive the same path from folder
 * and key, and both first require the folder to be private.
 */
#include "services/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace {

const QByteArray request = QByteArrayLiteral("show\n");
const QByteArray shownWord = QByteArrayLiteral("shown\n");
const QByteArray asksWord = QByteArrayLiteral("asks\n");
// Longer than any word; a peer that sends more is not ours.
constexpr qint64 longestLine = 16;
// A peer that connects and says nothing is dropped after this.
constexpr int requestWaitMs = 2000;

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions others =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

bool ownerAlone(QFile::Permissions permissions)
{
    // 0700 passes; 0750 fails on the group's bits, and 0600 because the owner cannot enter the
    // folder.
    return !(permissions & others) && (permissions & ownerOnly) == ownerOnly;
}

QString hashed(const QString& key)
{
    // The digest makes any key usable as a file name, and 16 hex digits keep the path short, as
    // socket paths have a small length limit.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The line feed is part of the comparison, so a reply cut short counts as none.
InstanceChannel::Answer answerOf(const QByteArray& line)
{
    if (line == shownWord)
        return InstanceChannel::Answer::shown;
    if (line == asksWord)
        return InstanceChannel::Answer::asks;
    return InstanceChannel::Answer::none;
}

} // namespace

InstanceChannel::InstanceChannel(QString folder, const QString& key, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_socketPath(m_folder + QStringLiteral("/instance-") + hashed(key))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/jp.hedmarsk.tavrel");
}

// Another user could otherwise reach the socket, or put one of theirs in its place.
bool InstanceChannel::folderIsPrivate() const
{
    QDir().mkpath(m_folder);
    const QFileInfo info(m_folder);
    // isDir() follows links, so a link to a folder has to be ruled out separately.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return false;
    // The user's own folder with wider permissions is narrowed and then accepted; only a failed
    // change refuses it.
    return ownerAlone(QFile::permissions(m_folder)) || QFile::setPermissions(m_folder, ownerOnly);
}

bool InstanceChannel::claim()
{
    if (m_server)
        return true;
    if (!folderIsPrivate())
        return false;
    // The lock comes before the socket is touched: removing the socket without holding it would
    // cut off a running instance.
    auto lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    // Only a lock whose process has gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    // The lock is ours, so a socket left there is a crashed instance's.
    QLocalServer::removeServer(m_socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        // Returning also destroys the local lock, which releases it for another attempt.
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    // Members are set only once listening works, so a set m_server means that the claim holds.
    m_lock = std::move(lock);
    m_server = server;
    return true;
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        // With the socket as context, the timer's call is dropped once the socket has been
        // deleted.
        QTimer::singleShot(requestWaitMs, socket, [socket] { socket->abort(); });
    }
}

void InstanceChannel::answer(QLocalSocket* socket)
{
    // Data can arrive in pieces: an unfinished short line waits for the next readyRead, while more
    // than 16 bytes without a line feed end the connection.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > longestLine)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(longestLine + 1);
    if (line != request) {
        socket->abort();
        return;
    }
    // Without a handler the answer is asks, and a handler's none is sent as asks too.
    const Answer reply = onRequest ? onRequest() : Answer::asks;
    socket->write(reply == Answer::shown ? shownWord : asksWord);
    // Unlike abort(), this lets the pending reply go out before the connection closes.
    socket->disconnectFromServer();
}

InstanceChannel::Answer InstanceChannel::askFirst(int timeoutMs) const
{
    if (!folderIsPrivate())
        return Answer::none;
    QLocalSocket socket;
    // One deadline covers all steps: of 1000 ms, a connection that takes 300 leaves 700 for the
    // rest.
    const QDeadlineTimer deadline(timeoutMs);
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Answer::none;
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Answer::none;
    while (!socket.canReadLine() && socket.bytesAvailable() <= longestLine) {
        // A timeout or a closed connection ends the wait, and answerOf() then judges whatever has
        // arrived.
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return answerOf(socket.readLine(longestLine + 1));
}
