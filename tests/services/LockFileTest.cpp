/*
 * Tests the lock file by which one running instance learns of another: its text format, which pids
 * count, when a lock is stale and removed, and how another instance is stopped. The fixture gives
 * a case a LockFile for this process's pid in a temporary home. Most cases then plant lock text by
 * hand and check both the answer and whether the file is still there. Real child processes act as
 * other instances, because the answers depend on live processes, and the fixture ends them in
 * teardown.
 */
#include "services/LockFile.h"

#include "model/ConfigFiles.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

qint32 ownPid()
{
    return static_cast<qint32>(QCoreApplication::applicationPid());
}

class LockFileTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // configDir() is asked for only after the base class has set up the home, so the path lies
        // in this case's own folder.
        m_lock = std::make_unique<LockFile>(configDir(), ownPid());
    }
    void TearDown() override
    {
        // The children sleep for 300 seconds, so they must be killed before the wait, which would
        // otherwise block until its own time limit. For one that has already ended both calls do
        // nothing.
        for (auto& p : m_processes) {
            p->kill();
            p->waitForFinished();
        }
        TempHomeTest::TearDown();
    }

    LockFile& lock() { return *m_lock; }
    void writeLock(const QByteArray& text) { writeFile(m_lock->path(), text); }
    // Only the pid varies here; the zero epoch and the label are filler for cases that judge the
    // process alone.
    void writeLockOf(qint32 pid) { writeLock("PID=" + QByteArray::number(pid) + "\nEND_EPOCH=0\nLABEL=x\n"); }
    bool lockExists() const { return QFileInfo::exists(m_lock->path()); }

    // A sleeping process started as `program`, which may be a copy of sleep or a link to it.
    qint32 start(const QString& program)
    {
        auto p = std::make_unique<QProcess>();
        p->start(program, {QStringLiteral("300")});
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so only
        // compile in void functions.
        EXPECT_TRUE(p->waitForStarted()) << program.toStdString();
        const auto pid = static_cast<qint32>(p->processId());
        m_processes.push_back(std::move(p));
        return pid;
    }
    // Another instance of the application, as far as the lock file can tell.
    qint32 startInstance()
    {
        const QString copy = m_bin.path() + QStringLiteral("/tavrel");
        // QFile::copy refuses to overwrite, so a second instance in the same case reuses the first
        // copy. It is a real copy and not a link, so the process's executable itself has the
        // application's name.
        if (!QFileInfo::exists(copy)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        return start(copy);
    }
    // Indexes follow the order of the start() calls, so 0 is the first child of the case.
    QProcess& process(qsizetype i) { return *m_processes[static_cast<size_t>(i)]; }

    std::unique_ptr<LockFile> m_lock; // this process's, in the temporary configuration folder
    // Holds the copies and links the children run from. It is declared before m_processes, so it
    // is destroyed after them.
    QTemporaryDir m_bin;
    // Held by pointer because a QProcess can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

TEST_F(LockFileTest, WritesThreeLinesAndReadsThemBack)
{
    // A line feed, a CR LF pair and U+2028 each become one space. A raw line break would end the
    // LABEL line early and let the rest of the label pass for a line of its own.
    lock().write(1772353800, QStringLiteral("Kdenlive\nが終わるまで\r\nA\u2028B"));
    const QByteArray expected = "PID=" + QByteArray::number(ownPid()) + "\nEND_EPOCH=1772353800\nLABEL=" +
                                QStringLiteral("Kdenlive が終わるまで A B").toUtf8() + "\n";
    EXPECT_EQ(readFile(lock().path()), expected);
    EXPECT_EQ(lock().read(), (LockInfo{ownPid(), 1772353800, QStringLiteral("Kdenlive が終わるまで A B")}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lock().path()).constData(), &st), 0);
    // The mask keeps only the permission bits: the owner may read and write, nobody else may do
    // anything.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A label as long as a desktop entry may make it is cut, at a whole character, so the lock reads back.
TEST_F(LockFileTest, ALabelTooLongForTheReaderIsCutSoTheLockReadsBack)
{
    // The letters take one, two, three and four bytes in UTF-8, so the cut falls at different
    // offsets within a character. The label alone nearly fills the limit, and the other lines push
    // the file over it.
    for (const QString& letter :
         {QStringLiteral("a"), QStringLiteral("ä"), QStringLiteral("終"), QStringLiteral("😀")}) {
        const QString label = letter.repeated(ConfigFiles::smallLimit / letter.toUtf8().size());
        lock().write(1772353800, label);
        const auto read = lock().read();
        ASSERT_TRUE(read) << letter.toStdString();
        EXPECT_EQ(read->endEpoch, 1772353800);
        EXPECT_LE(QFileInfo(lock().path()).size(), ConfigFiles::smallLimit);
        // The rest of the file needs at most 43 bytes: 15 for a ten-digit PID line, 21 for
        // END_EPOCH and 7 around the label. Dropping a partial character costs up to 3 more, so 64
        // leaves some slack.
        EXPECT_GT(read->label.toUtf8().size(), ConfigFiles::smallLimit - 64) << "only what does not fit is cut";
        // A character cut in half would read back as a replacement character, and the result would
        // no longer be a prefix of the label.
        EXPECT_TRUE(label.startsWith(read->label)) << letter.toStdString();
    }
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(LockFileTest, TheLockIsInItsOwnFolderAndNamesItsOwnProcess)
{
    // A folder that does not exist yet, and a process other than this one.
    const QString folder = home() + QStringLiteral("/elsewhere/tavrel/");
    const LockFile other(folder, 4242);
    other.write(0, QStringLiteral("無制限"));
    EXPECT_EQ(other.path(), folder + QStringLiteral("current"));
    EXPECT_EQ(readFile(other.path()), QStringLiteral("PID=4242\nEND_EPOCH=0\nLABEL=無制限\n").toUtf8());
    EXPECT_FALSE(lockExists()) << "this process's folder is left alone";
    EXPECT_EQ(other.read(), (LockInfo{4242, 0, QStringLiteral("無制限")}));

    // In this process's folder the same pid is another process's lock.
    writeLockOf(4242);
    // The planted lock names 4242, so this process must leave it. The next call removes only the
    // file in its own folder, although both files hold the same pid.
    lock().clearIfMine();
    EXPECT_TRUE(lockExists());
    other.clearIfMine();
    EXPECT_FALSE(QFileInfo::exists(other.path()));
    EXPECT_TRUE(lockExists());
}

TEST_F(LockFileTest, ReadTakesOnlyAUsablePid)
{
    struct Case {
        const char* text;
        std::optional<LockInfo> lock;
    };
    // The pid alone decides whether there is a lock: a missing or unreadable END_EPOCH reads as 0,
    // a missing LABEL as empty, and only the first equals sign splits a line. 2147483647 is the
    // largest qint32, and one more is refused rather than wrapped. 1 is init, while kill() takes 0
    // and negative numbers as process groups, so none of these may come through as a pid.
    const Case cases[] = {
        {"PID=42\nEND_EPOCH=1772353800\nLABEL=無制限\n", LockInfo{42, 1772353800, QStringLiteral("無制限")}},
        {"PID=+42\n", LockInfo{42, 0, QString()}},
        {"PID=42\nEND_EPOCH=soon\nLABEL=a=b\n", LockInfo{42, 0, QStringLiteral("a=b")}},
        {"PID=2147483647\n", LockInfo{2147483647, 0, QString()}},
        {"END_EPOCH=5\nLABEL=x\n", std::nullopt},
        {"PID=\n", std::nullopt},
        {"PID=abc\n", std::nullopt},
        {"PID= 42\n", std::nullopt},
        {"PID=2147483648\n", std::nullopt},
        {"PID=1\n", std::nullopt},
        {"PID=0\n", std::nullopt},
        {"PID=-7\n", std::nullopt},
        {"PID=42\xff\n", std::nullopt},
    };
    for (const Case& c : cases) {
        writeLock(c.text);
        EXPECT_EQ(lock().read(), c.lock) << c.text;
    }
}

TEST_F(LockFileTest, OtherRunningRemovesALockWithoutUsablePid)
{
    for (const char* text : {"END_EPOCH=5\n", "PID=letters\n", "PID=2147483648\n", "PID=1\n"}) {
        writeLock(text);
        EXPECT_FALSE(lock().otherRunning()) << text;
        EXPECT_FALSE(lockExists()) << text;
    }
    // The last round of the loop removed its file, so this call finds none.
    EXPECT_FALSE(lock().otherRunning()) << "no file at all";
}

TEST_F(LockFileTest, OwnLockIsNoOtherInstanceAndOnlyItIsCleared)
{
    lock().write(0, QString());
    EXPECT_FALSE(lock().otherRunning());
    EXPECT_TRUE(lockExists());
    lock().clearIfMine();
    EXPECT_FALSE(lockExists());

    // A neighbouring pid is enough here: clearIfMine must keep a lock that names another pid,
    // whether or not such a process is running.
    writeLockOf(ownPid() + 1);
    lock().clearIfMine();
    EXPECT_TRUE(lockExists());
}

TEST_F(LockFileTest, ALiveInstanceIsReportedAndOtherProcessesAreStale)
{
    const qint32 instance = startInstance();
    writeLock("PID=" + QByteArray::number(instance) + "\nLABEL=無制限\n");
    EXPECT_EQ(lock().otherRunning(), (LockInfo{instance, 0, QStringLiteral("無制限")}));
    EXPECT_TRUE(lockExists());

    // This process is alive but runs under sleep's own name, as when the system has given an ended
    // instance's pid to another program.
    writeLockOf(start(QStringLiteral("/bin/sleep")));
    EXPECT_FALSE(lock().otherRunning()) << "a reused pid";
    EXPECT_FALSE(lockExists());

    // Not started through start(), which is for sleeping children: this one has to end and be
    // reaped, so that its pid no longer names a process.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForStarted());
    const auto pid = static_cast<qint32>(gone.processId());
    ASSERT_TRUE(gone.waitForFinished());
    writeLockOf(pid);
    EXPECT_FALSE(lock().otherRunning()) << "no such process";
    EXPECT_FALSE(lockExists());
}

TEST_F(LockFileTest, AnEndedInstanceNotYetReapedIsStale)
{
    // A child named as the application that ends and is left unreaped: a zombie. ps still names
    // it "[tavrel] <defunct>", and signal 0 still reaches it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, which skips the exit handlers and unwritten output it inherited
    // from the test process.
    if (child == 0) {
        ::prctl(PR_SET_NAME, "tavrel", 0, 0, 0);
        ::_exit(0);
    }
    siginfo_t info{};
    // WNOWAIT waits for the end but leaves the child unreaped. It stays a zombie through the
    // checks below until waitpid collects it at the end.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    QProcess ps;
    ps.start(QStringLiteral("/bin/ps"),
             {QStringLiteral("-p"), QString::number(child), QStringLiteral("-o"), QStringLiteral("command=")});
    ASSERT_TRUE(ps.waitForFinished());
    ASSERT_TRUE(ps.readAllStandardOutput().contains("tavrel")) << "the name alone would pass";
    ASSERT_EQ(::kill(child, 0), 0);

    writeLockOf(child);
    EXPECT_FALSE(lock().otherRunning());
    EXPECT_FALSE(lockExists());
    ::waitpid(child, nullptr, 0);
}

TEST_F(LockFileTest, StoppingAnotherInstanceWaitsUntilItHasGone)
{
    const qint32 instance = startInstance();
    writeLockOf(instance);
    const auto other = lock().otherRunning();
    ASSERT_TRUE(other);
    EXPECT_TRUE(lock().isSameInstance(*other));

    EXPECT_TRUE(lock().stopOther(*other));
    EXPECT_FALSE(lockExists());
    ASSERT_TRUE(process(0).waitForFinished());
    // QProcess reports death by a signal as a crash, with the signal's number as the exit code.
    // This tells SIGTERM, which lets a program clean up, from SIGKILL.
    EXPECT_EQ(process(0).exitStatus(), QProcess::CrashExit) << "ended by SIGTERM";
    EXPECT_EQ(process(0).exitCode(), SIGTERM);
}

TEST_F(LockFileTest, AProcessThatOnlyBorrowsTheNameIsNeverSignalled)
{
    // ps shows the link's name, but the executable is sleep itself.
    const QString link = m_bin.path() + QStringLiteral("/tavrel-link");
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sleep"), link));
    const qint32 pid = start(link);
    writeLockOf(pid);
    const auto other = lock().otherRunning();
    ASSERT_TRUE(other) << "the command line alone passes the first test";
    EXPECT_FALSE(lock().isSameInstance(*other));

    // True does not mean here that a process has ended. The pid belongs to no instance, so
    // dropping the lock is all there is to do.
    EXPECT_TRUE(lock().stopOther(*other));
    EXPECT_FALSE(lockExists()) << "its lock was stale";
    EXPECT_FALSE(LockFile::waitUntilGone(pid, std::chrono::milliseconds(200))) << "still running";
}

TEST_F(LockFileTest, SameInstanceNeverMeansThisProcessOrInit)
{
    // The LockInfo is built by hand, since read() already refuses pid 1 and would never hand it
    // over.
    EXPECT_FALSE(lock().isSameInstance({ownPid(), 0, {}}));
    EXPECT_FALSE(lock().isSameInstance({1, 0, {}}));
}

TEST_F(LockFileTest, WaitUntilGoneGivesUpAfterItsLimit)
{
    const qint32 pid = startInstance();
    EXPECT_FALSE(LockFile::waitUntilGone(pid, std::chrono::milliseconds(100)));
    process(0).kill();
    // kill() only sends the signal and returns, so the wait has to see the end for itself, here
    // within its default limit.
    EXPECT_TRUE(LockFile::waitUntilGone(pid)) << "ended, whether reaped yet or not";
}

TEST_F(LockFileTest, AWriteFailureIsLogged)
{
    // A file where the configuration folder should be: no folder can be made, not even by root.
    writeFile(home() + QStringLiteral("/.config/tavrel"), "not a folder");
    lock().write(0, QStringLiteral("無制限"));
    // The log is the only place this case looks for the failure, and it compares just the fixed
    // start of the line.
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines()[0].startsWith(QStringLiteral("Tavrel: ロックファイルを書けませんでした: ")));
}

TEST_F(LockFileTest, ALockLargerThanAnyRealOneIsKeptAsideUnread)
{
    // The pid is valid and comes first, so only the size, over 2 MiB, can be why this lock is
    // refused. The file is renamed rather than deleted, which keeps its content.
    writeLock("PID=" + QByteArray::number(ownPid()) + "\nLABEL=" + QByteArray(2 * 1024 * 1024, 'x') + "\n");
    EXPECT_FALSE(lock().read());
    EXPECT_FALSE(lockExists());
    EXPECT_TRUE(QFileInfo::exists(lock().path() + QStringLiteral(".unreadable")));
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_EQ(TestEnv::logLines()[0],
              QStringLiteral("Tavrel: 読めなかった current を current.unreadable として残しました"));
}
