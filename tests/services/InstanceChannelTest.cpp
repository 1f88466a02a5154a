// One instance per configuration folder: the first claims the place, a later one asks it through a
// socket that only the user can reach, with fixed words only.
#include "services/InstanceChannel.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The folder's mode bits, as ls shows them.
QFile::Permissions mode(const QString& path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

class InstanceChannelTest : public ::testing::Test {
protected:
    QString folder() const { return m_runtime.filePath(QStringLiteral("app")); }
    std::unique_ptr<InstanceChannel> channel(const QString& key = QStringLiteral("/home/u/.config/tavrel/")) const
    {
        return std::make_unique<InstanceChannel>(folder(), key);
    }

    // What the first instance answers `line`, asked as another process would, while this one's
    // event loop runs for the first instance.
    static QByteArray reply(const InstanceChannel& first, const QByteArray& line)
    {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        if (!socket.waitForConnected(2000))
            return "not connected";
        socket.write(line);
        QByteArray answer;
        TestEnv::waitUntil(
            [&] {
                answer += socket.readAll();
                return answer.endsWith('\n') || socket.state() == QLocalSocket::UnconnectedState;
            },
            3000);
        return answer + socket.readAll();
    }

    QTemporaryDir m_runtime;
};

} // namespace

TEST_F(InstanceChannelTest, TheFirstHoldsThePlaceUntilItGoes)
{
    auto first = channel();
    ASSERT_TRUE(first->claim());
    EXPECT_EQ(mode(folder()), ownerOnly);
    auto later = channel();
    EXPECT_FALSE(later->claim());
    EXPECT_TRUE(channel(QStringLiteral("/home/v/.config/tavrel/"))->claim()) << "another configuration folder";
    first.reset();
    EXPECT_TRUE(later->claim()) << "the place of an instance that has gone";
}

TEST_F(InstanceChannelTest, OnlyTheRequestIsAnswered)
{
    auto first = channel();
    ASSERT_TRUE(first->claim());
    int asked = 0;
    InstanceChannel::Answer answer = InstanceChannel::Answer::shown;
    first->onRequest = [&] {
        ++asked;
        return answer;
    };
    EXPECT_EQ(reply(*first, "show\n"), "shown\n");
    answer = InstanceChannel::Answer::asks;
    EXPECT_EQ(reply(*first, "show\n"), "asks\n");
    EXPECT_EQ(asked, 2);
    for (const QByteArray& line :
         {QByteArray("open /etc/passwd\n"), QByteArray("show now\n"), QByteArray("SHOW\n"), QByteArray(64, 's')}) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(reply(*first, line), QByteArray());
    }
    EXPECT_EQ(asked, 2);
}

TEST_F(InstanceChannelTest, NobodyToAsk)
{
    auto later = channel();
    EXPECT_EQ(later->askFirst(500), InstanceChannel::Answer::none);
    // A socket left by a crashed instance answers nothing and is replaced by the next claim.
    QFile stale(later->socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_EQ(later->askFirst(500), InstanceChannel::Answer::none);
    EXPECT_TRUE(later->claim());
}

// Anyone who could enter the folder could reach the socket or put a socket of theirs in its place.
TEST_F(InstanceChannelTest, TheFolderIsTheUsersAlone)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::setPermissions(folder(), ownerOnly | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther));
    EXPECT_TRUE(channel()->claim());
    EXPECT_EQ(mode(folder()), ownerOnly) << "made private again";

    const QString elsewhere = m_runtime.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString linked = m_runtime.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    InstanceChannel throughLink(linked, QStringLiteral("k"));
    EXPECT_FALSE(throughLink.claim());
    EXPECT_EQ(throughLink.askFirst(500), InstanceChannel::Answer::none);
}
