// The replacement script against a temporary application folder: the swap, the Trash entry, the
// rename, the roll-back and giving up.
#include "UpdateInstallSupport.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>

namespace {

class UpdateReplaceTest : public UpdateInstallTest {
protected:
    void SetUp() override
    {
        UpdateInstallTest::SetUp();
        // Set before a script starts, because a child process receives its environment at its
        // start. A program that is run again leaves its own path in this file.
        qputenv("UPDATE_TEST_MARKER", QFile::encodeName(marker()));
        // The replacement slot is placed by this variable, so the tests point it into the
        // temporary home and keep the former value for TearDown. The folder gets mode 0700, as one
        // that others may write into would be passed over.
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        ::mkdir(QFile::encodeName(runtime()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    }

    void TearDown() override
    {
        qunsetenv("UPDATE_TEST_MARKER");
        restore("XDG_RUNTIME_DIR", m_oldRuntime);
        UpdateInstallTest::TearDown();
    }

    QString runtime() const { return home() + QStringLiteral("/run"); }

    // Absent until the application has been started again; then it holds the path of the program
    // that ran.
    QString marker() const { return home() + QStringLiteral("/relaunched"); }

    // A verified copy as the download leaves it: work/x/<name> with a new Contents.
    QString newBundle(const QString& name = QStringLiteral("Tavrel.app"), bool withContents = true)
    {
        // The prefix is needed: a bundle that does not lie in a folder named like this is refused.
        // The path is kept so that a test can see whether the script removed the folder.
        m_work = home() + QStringLiteral("/tmp/") + UpdateInstaller::workFolderPrefix() + QStringLiteral("TEST");
        const QString path = m_work + QStringLiteral("/x/") + name;
        QDir().mkpath(path);
        // An empty bundle passes replaceAfterQuit but leaves the script with no Contents to copy,
        // which is how the failed copy is brought about.
        if (!withContents)
            return path;
        // The installed copy has old-marker in the same place, so the two names tell which
        // Contents lies in a folder.
        writeFile(path + QStringLiteral("/Contents/new-marker"), "new");
        writeFile(path + QStringLiteral("/Contents/MacOS/tavrel"), markerProgram());
        QFile::setPermissions(path + QStringLiteral("/Contents/MacOS/tavrel"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Hidden entries are listed too, so that a leftover with a leading dot would be noticed. A
    // folder that does not exist gives an empty list.
    QStringList trashEntries(const char* folder) const
    {
        return QDir(home() + QStringLiteral("/.local/share/Trash/") + QLatin1String(folder))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString m_work;
    QByteArray m_oldRuntime;
};

TEST_F(UpdateReplaceTest, ContentsAreSwappedOnceTheApplicationHasEnded)
{
    // No failure means that the script was started, not that anything was replaced yet. The second
    // argument asks for reopening afterwards.
    ASSERT_EQ(m_installer->replaceAfterQuit(newBundle(), false), std::nullopt);
    // Nothing moves while the application lives.
    EXPECT_TRUE(QFileInfo::exists(m_app + QStringLiteral("/Contents/old-marker")));
    m_locks->releaseAll();
    ASSERT_TRUE(scriptEnded());

    EXPECT_TRUE(QFileInfo::exists(m_app + QStringLiteral("/Contents/new-marker")));
    EXPECT_FALSE(QFileInfo::exists(m_app + QStringLiteral("/Contents/old-marker")));
    // Neither working name may stay behind in the application folder, and after a successful swap
    // the work folder is gone as well.
    EXPECT_FALSE(QFileInfo::exists(m_app + QStringLiteral("/.Contents.new")));
    EXPECT_FALSE(QFileInfo::exists(m_app + QStringLiteral("/.Contents.old")));
    EXPECT_FALSE(QFileInfo::exists(m_work));

    const QStringList files = trashEntries("files");
    // This has to end the test on a mismatch, because first() below needs an entry.
    ASSERT_EQ(files.size(), 1);
    // The name tells which version was replaced and when: the version 1.22, then eight digits, a
    // hyphen and six digits.
    EXPECT_TRUE(
        files.first().contains(QRegularExpression(QStringLiteral("^Tavrel（1\\.22 を置き換え \\d{8}-\\d{6}）\\.app$"))))
        << files.first().toStdString();
    const QString trashed = home() + QStringLiteral("/.local/share/Trash/files/") + files.first();
    EXPECT_EQ(readFile(trashed + QStringLiteral("/Contents/old-marker")), "old");
    // The Trash pairs each entry with an info file of the same name plus .trashinfo.
    EXPECT_EQ(trashEntries("info"), QStringList{files.first() + QStringLiteral(".trashinfo")});
    const QByteArray info =
        readFile(home() + QStringLiteral("/.local/share/Trash/info/") + files.first() + QStringLiteral(".trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=")) << info.constData();
    // The path is percent-encoded except for its slashes, and it is the place of the application,
    // not of the work folder.
    EXPECT_TRUE(info.contains(QFile::encodeName(m_app).toPercentEncoding("/"))) << info.constData();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.constData();
    EXPECT_FALSE(QFileInfo::exists(marker())); // not reopened
}

TEST_F(UpdateReplaceTest, RenamedWhenTheNameIsFreeAndReopened)
{
    // The new bundle's name differs from the installed one and nothing in the apps folder has it,
    // so the application folder takes the new name.
    ASSERT_EQ(m_installer->replaceAfterQuit(newBundle(QStringLiteral("Tavrel Neu.app")), true), std::nullopt);
    m_locks->releaseAll();
    ASSERT_TRUE(scriptEnded());
    const QString renamed = home() + QStringLiteral("/apps/Tavrel Neu.app");
    EXPECT_FALSE(QFileInfo::exists(m_app));
    EXPECT_TRUE(QFileInfo::exists(renamed + QStringLiteral("/Contents/new-marker")));
    // The end of the script says nothing about the program it started, so the marker is waited for
    // on its own. Waiting for content instead of existence avoids reading a file that is created
    // but not yet written.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !readFile(marker()).isEmpty(); }, 30000));
    EXPECT_EQ(readFile(marker()).trimmed(), QFile::encodeName(renamed + QStringLiteral("/Contents/MacOS/tavrel")));
}

TEST_F(UpdateReplaceTest, NotRenamedWhenTheNameIsTaken)
{
    // An empty folder is enough to take the name. The Contents are still replaced, but under the
    // old folder name, and that is the path reopened.
    QDir().mkpath(home() + QStringLiteral("/apps/Tavrel Neu.app"));
    ASSERT_EQ(m_installer->replaceAfterQuit(newBundle(QStringLiteral("Tavrel Neu.app")), true), std::nullopt);
    m_locks->releaseAll();
    ASSERT_TRUE(scriptEnded());
    EXPECT_TRUE(QFileInfo::exists(m_app + QStringLiteral("/Contents/new-marker")));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !readFile(marker()).isEmpty(); }, 30000));
    EXPECT_EQ(readFile(marker()).trimmed(), QFile::encodeName(m_app + QStringLiteral("/Contents/MacOS/tavrel")));
}

TEST_F(UpdateReplaceTest, AFailedCopyLeavesTheOldContents)
{
    ASSERT_EQ(m_installer->replaceAfterQuit(newBundle(QStringLiteral("Tavrel.app"), false), true), std::nullopt);
    m_locks->releaseAll();
    ASSERT_TRUE(scriptEnded());
    EXPECT_EQ(readFile(m_app + QStringLiteral("/Contents/old-marker")), "old");
    EXPECT_FALSE(QFileInfo::exists(m_app + QStringLiteral("/.Contents.new")));
    const QStringList files = trashEntries("files");
    // The folder made for the Trash entry remains, but with nothing in it, since the old Contents
    // are still in the application folder.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QDir(home() + QStringLiteral("/.local/share/Trash/files/") + files.first()).isEmpty());
    // Unlike after a successful swap, the work folder is kept. Nothing is reopened either,
    // although the call asked for it.
    EXPECT_TRUE(QFileInfo::exists(m_work));
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

TEST_F(UpdateReplaceTest, GivesUpWhenTheApplicationNeverEnds)
{
    // Keeps the wait short. The locks are not released in this test, so running out of tries is
    // what ends the script.
    useWaitTries(2);
    ASSERT_EQ(m_installer->replaceAfterQuit(newBundle(), true), std::nullopt);
    ASSERT_TRUE(scriptEnded());
    EXPECT_EQ(readFile(m_app + QStringLiteral("/Contents/old-marker")), "old");
    EXPECT_TRUE(trashEntries("files").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_work));
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

TEST_F(UpdateReplaceTest, OnlyOneReplacementAtATime)
{
    ASSERT_EQ(m_installer->replaceAfterQuit(newBundle(), false), std::nullopt);
    // The process id is remembered here because the next call makes lastScript() answer for the
    // second script.
    const qint64 first = m_installer->lastScript();
    // The first script holds the replacement slot before the second one starts.
    const QByteArray slot = QFile::encodeName(UpdateInstaller::replacementSlot());
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] {
            // The script may not have created the file yet; that counts as not taken and the wait
            // goes on.
            const int fd = ::open(slot.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            // A lock held through another open of the file makes this fail at once. If it succeeds
            // instead, closing the descriptor gives the lock back.
            const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            return taken;
        },
        30000));
    // A taken slot is no failure of this call: the script starts and finds out by itself.
    ASSERT_EQ(m_installer->replaceAfterQuit(newBundle(), false), std::nullopt);
    // The second script finds the slot taken and ends at once, while the first still waits.
    ASSERT_TRUE(scriptEnded());
    // Signal 0 delivers nothing and just tells whether the process exists.
    EXPECT_EQ(::kill(static_cast<pid_t>(first), 0), 0);
    m_locks->releaseAll();
    ASSERT_TRUE(TestEnv::waitUntil([first] { return ::kill(static_cast<pid_t>(first), 0) != 0; }, 30000));
    EXPECT_TRUE(QFileInfo::exists(m_app + QStringLiteral("/Contents/new-marker")));
}

// The slot lies in this user's runtime folder. What another account leaves in the shared temporary
// folder (a file it holds locked, which as root is a file of another owner, or a link) stops
// nothing; a slot that is a link or not ours is refused with a reason, before anything starts.
TEST_F(UpdateReplaceTest, TheReplacementSlotIsThisUsersOwn)
{
    const QString slot = UpdateInstaller::replacementSlot();
    EXPECT_EQ(slot,
              runtime() + QLatin1Char('/') + UpdateInstaller::workFolderPrefix() + QStringLiteral("replacing.lock"));
    // The same file name as the slot, but in the temporary folder.
    const QByteArray shared = QFile::encodeName(home() + QStringLiteral("/tmp/") + UpdateInstaller::workFolderPrefix() +
                                                QStringLiteral("replacing.lock"));
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link in the temporary folder" : "held file in the temporary folder");
        ::unlink(shared.constData());
        int held = -1;
        if (link) {
            ASSERT_EQ(::symlink("/nonexistent/tavrel-test/lock", shared.constData()), 0);
        } else {
            held = ::open(shared.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(held, 0);
            // Giving a file to another owner takes root, so in an ordinary run the held file stays
            // this user's own.
            if (::geteuid() == 0) {
                ASSERT_EQ(::fchown(held, 65534, 65534), 0);
            }
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        ASSERT_EQ(m_installer->replaceAfterQuit(newBundle(), false), std::nullopt);
        m_locks->releaseAll();
        ASSERT_TRUE(scriptEnded());
        EXPECT_TRUE(QFileInfo::exists(m_app + QStringLiteral("/Contents/new-marker")));
        // The lock is held until the script has ended, so it was in place during the whole
        // replacement.
        if (held >= 0)
            ::close(held);
        // The next round replaces this application again.
        writeFile(m_app + QStringLiteral("/Contents/Info.plist"),
                  plistFile(plist(QStringLiteral("jp.hedmarsk.tavrel"), QStringLiteral("1.22"))));
        // Otherwise the second round would find the first round's marker and pass without a swap.
        QFile::remove(m_app + QStringLiteral("/Contents/new-marker"));
    }

    const qint64 before = m_installer->lastScript();
    const QString target = home() + QStringLiteral("/elsewhere-lock");
    // The earlier replacements may have left the slot file, and symlink() fails on a name that
    // exists.
    QFile::remove(slot);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(slot).constData()), 0);
    std::optional<UpdateInstaller::Failure> failure = m_installer->replaceAfterQuit(newBundle(), false);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->headline, QStringLiteral("差し替えの順番を取れませんでした"));
    EXPECT_TRUE(failure->detail.contains(slot)) << failure->detail.toStdString();
    // The link was not followed: opening it with creation would have made its target.
    EXPECT_FALSE(QFileInfo::exists(target));
    // An unchanged id shows that no script was started for the refused call.
    EXPECT_EQ(m_installer->lastScript(), before);

    if (::geteuid() == 0) {
        QFile::remove(slot);
        writeFile(slot, {});
        ASSERT_EQ(::chown(QFile::encodeName(slot).constData(), 65534, 65534), 0);
        failure = m_installer->replaceAfterQuit(newBundle(), false);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->detail.contains(slot)) << failure->detail.toStdString();
        EXPECT_EQ(m_installer->lastScript(), before);
    }

    // A runtime folder others may write into is not used: the configuration folder is.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime()).constData(), 0777), 0);
    EXPECT_EQ(QFileInfo(UpdateInstaller::replacementSlot()).absolutePath(), home() + QStringLiteral("/.config/tavrel"));
    // With no runtime folder named at all, the choice is the same as for an unsuitable one.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(QFileInfo(UpdateInstaller::replacementSlot()).absolutePath(), home() + QStringLiteral("/.config/tavrel"));
}

TEST_F(UpdateReplaceTest, ABundleOutsideAWorkFolderIsRefused)
{
    // The bundle folder exists, so the refusal comes from where it lies. The detail repeats the
    // path that was passed in.
    const QString stray = home() + QStringLiteral("/elsewhere/Tavrel.app");
    QDir().mkpath(stray);
    const auto failure = m_installer->replaceAfterQuit(stray, false);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->headline, QStringLiteral("作業用のフォルダが見つかりません"));
    EXPECT_EQ(failure->detail, stray);
}

} // namespace
