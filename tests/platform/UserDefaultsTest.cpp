/*
 * Puts things that are no ordinary settings file at the defaults' path and checks that opening
 * moves each aside, logs one line and leaves defaults that can be written and read back. Every
 * case runs the same steps on a fresh folder.
 */
#include "platform/UserDefaults.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using UserDefaultsTest = TempHomeTest;

} // namespace

// QSettings reads its file whole and blocks on a FIFO: what is no regular file of a sane size is
// moved aside unread, and the defaults start anew beside it.
TEST_F(UserDefaultsTest, WhatCannotBeReadIsMovedAsideUnread)
{
    const QString path = UserDefaults::filePath();
    const QByteArray native = QFile::encodeName(path);
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a sparse file over the limit",
         [&] {
             const int fd = ::open(native.constData(), O_WRONLY | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             // Sets the size to 524288000 bytes without writing data, so the file is over the
             // limit yet takes hardly any disk space.
             ASSERT_EQ(::ftruncate(fd, 500LL * 1024 * 1024), 0);
             ::close(fd);
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); }},
        {"a link to a device", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"a link to nothing", [&] { ASSERT_TRUE(QFile::link(home() + QStringLiteral("/gone"), path)); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, both the new file and the one moved aside; mkfifo and
        // link fail on a path that exists.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        c.make();
        TestEnv::logLines().clear();

        EXPECT_FALSE(UserDefaults::open()->contains(QStringLiteral("anything")));
        ASSERT_EQ(TestEnv::logLines().size(), 1);
        EXPECT_TRUE(TestEnv::logLines().first().contains(
            QStringLiteral("tavrel.ini を tavrel.ini.unreadable として残しました")))
            << qPrintable(TestEnv::logLines().first());
        // lstat looks at the link itself; stat would follow it and fail for the link to nothing.
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path + QStringLiteral(".unreadable")).constData(), &st), 0);

        UserDefaults::open()->setValue(QStringLiteral("kept"), QStringLiteral("yes"));
        EXPECT_EQ(UserDefaults::open()->value(QStringLiteral("kept")).toString(), QStringLiteral("yes"));
        EXPECT_EQ(TestEnv::logLines().size(), 1) << "the new file is a regular one";
    }
}
