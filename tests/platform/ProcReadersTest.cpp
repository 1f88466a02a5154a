/*
 * Checks the readers of CPU ticks, network bytes, memory pressure and free disk space. The proc
 * readers take the root folder as an argument, so the same code runs on a recorded laptop tree, on
 * small trees written per case, and on the real /proc. Failures are checked as closely as values:
 * a result without a value must carry the right errno code or status, since a missing file,
 * unreadable content and an absent kernel feature mean different things.
 */
#include "platform/DiskSpace.h"
#include "platform/MemoryPressure.h"
#include "platform/ProcCounters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

const QString laptopProc = QStringLiteral(TAVREL_TEST_DATA "/readings/laptop/proc");

// A proc tree of a few files, built for one case.
class ProcTree {
public:
    // Creates the folders in between, so a name such as net/dev works in an empty tree.
    void write(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed assertion leaves just this helper; the test itself goes on with the file
        // missing.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString root() const { return m_dir.path(); }

private:
    // Removes the folder when the tree goes out of scope, so root() is of use only while the tree
    // lives.
    QTemporaryDir m_dir;
};

// The two heading lines of net/dev, which the reader has to pass over before the interfaces begin.
const QByteArray netHeading = "Inter-|   Receive  |  Transmit\n face |bytes packets errs drop fifo frame compressed "
                              "multicast|bytes packets errs drop fifo colls carrier compressed\n";

} // namespace

TEST(ProcCounters, CpuTicksOfTheFixtureCountInterruptsAndStealAsBusyAndWaitAsIdle)
{
    const ProcCounters::CpuRead read = ProcCounters::readCpu(laptopProc);
    ASSERT_TRUE(read.ticks);
    // user 4705 + nice 150 + system 1120 + irq 30 + softirq 45 + steal 5; idle 16250 + iowait 520.
    EXPECT_EQ(read.ticks->busy, 6055u);
    // Total is busy plus the idle and iowait ticks: 6055 + 16770 = 22825.
    EXPECT_EQ(read.ticks->total, 6055u + 16770u);
}

TEST(ProcCounters, CpuFailuresCarryTheirCode)
{
    struct Case {
        const char* name;
        QByteArray stat; // empty: no file at all
        int error;
    };
    // ENOENT stands for a file that can't be found, EINVAL for one whose first line isn't a cpu
    // line with at least four numbers.
    const Case cases[] = {
        {"missing file", {}, ENOENT},
        {"no cpu line first", "intr 1 2 3\ncpu  1 2 3 4\n", EINVAL},
        {"too few fields", "cpu  1 2 3\n", EINVAL},
        {"words", "cpu  a b c d\n", EINVAL},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so no file from the previous case is left behind.
        ProcTree tree;
        if (!c.stat.isEmpty())
            tree.write(QStringLiteral("stat"), c.stat);
        const ProcCounters::CpuRead read = ProcCounters::readCpu(tree.root());
        EXPECT_FALSE(read.ticks) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
    }
}

TEST(ProcCounters, OldKernelWithFourCpuFieldsReads)
{
    ProcTree tree;
    tree.write(QStringLiteral("stat"), "cpu  10 20 30 40\n");
    const auto read = ProcCounters::readCpu(tree.root());
    ASSERT_TRUE(read.ticks);
    // Without the later fields, busy is user + nice + system: 10 + 20 + 30 = 60, and the idle 40
    // brings the total to 100.
    EXPECT_EQ(read.ticks->busy, 60u);
    EXPECT_EQ(read.ticks->total, 100u);
}

TEST(ProcCounters, NetBytesSumEveryInterfaceButLoopback)
{
    const ProcCounters::NetRead read = ProcCounters::readNetBytes(laptopProc);
    ASSERT_TRUE(read.bytes);
    // Received and sent bytes go into one sum, here 162594611.
    EXPECT_EQ(*read.bytes, 152340011u + 10250000u + 1200u + 3400u);
}

TEST(ProcCounters, NetBytesEdgeCases)
{
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<quint64> bytes;
        int error;
    };
    // Adding the 500 sent bytes gives 18446744073709551500, just 115 below the largest 64-bit
    // unsigned value. A signed or floating-point parse would get this wrong.
    const QByteArray wide = "eth0:18446744073709551000 1 0 0 0 0 0 0 500 1 0 0 0 0 0 0\n";
    // The first and ninth numbers of a line are the bytes received and sent, so eth0 with 7 and 3
    // gives 10. Loopback alone is a valid reading of 0, whereas a table with no usable line is
    // ENODATA.
    const Case cases[] = {
        {"only loopback counts nothing", "lo: 5 1 0 0 0 0 0 0 5 1 0 0 0 0 0 0\n", 0u, 0},
        {"lo-prefixed names are loopback too",
         "lo0: 5 1 0 0 0 0 0 0 5 1 0 0 0 0 0 0\n"
         "eth0: 7 1 0 0 0 0 0 0 3 1 0 0 0 0 0 0\n",
         10u, 0},
        {"no blank after the colon", wide, 18446744073709551000ull + 500u, 0},
        {"no interface at all", "", std::nullopt, ENODATA},
        {"short lines are skipped", "eth0: 1 2 3\n", std::nullopt, ENODATA},
    };
    for (const Case& c : cases) {
        ProcTree tree;
        tree.write(QStringLiteral("net/dev"), netHeading + c.body);
        const ProcCounters::NetRead read = ProcCounters::readNetBytes(tree.root());
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
    }
    ProcTree empty;
    EXPECT_EQ(ProcCounters::readNetBytes(empty.root()).error, ENOENT);
}

TEST(ProcCounters, ThisMachineReads)
{
    // Needs a Linux /proc; it catches a format the written samples don't cover.
    EXPECT_TRUE(ProcCounters::readCpu(QStringLiteral("/proc")).ticks);
    EXPECT_TRUE(ProcCounters::readNetBytes(QStringLiteral("/proc")).bytes);
}

TEST(MemoryPressure, LevelsFromTheShareOfStalledTime)
{
    using Status = MemoryPressure::Reading::Status;
    struct Case {
        const char* name;
        QByteArray text;
        Status status;
        int level;
    };
    // The longer averages are 0 in each row, so the level has to come from avg10. Some at 10.00
    // gives level 2 and full at 10.00 gives level 4, while full at 2.00 doesn't raise the level. A
    // missing full line is no error.
    const Case cases[] = {
        {"calm", "some avg10=0.12 avg60=0 avg300=0 total=1\nfull avg10=0.00 avg60=0 avg300=0 total=0\n", Status::ok, 1},
        {"some tasks wait", "some avg10=10.00 avg60=0 avg300=0 total=1\nfull avg10=2.00 avg60=0 avg300=0 total=0\n",
         Status::ok, 2},
        {"all tasks wait", "some avg10=40.00 avg60=0 avg300=0 total=1\nfull avg10=10.00 avg60=0 avg300=0 total=0\n",
         Status::ok, 4},
        {"old kernel without full", "some avg10=12.5 avg60=0 avg300=0 total=1\n", Status::ok, 2},
        {"garbage", "nothing here\n", Status::failed, 0},
    };
    for (const Case& c : cases) {
        ProcTree tree;
        tree.write(QStringLiteral("pressure/memory"), c.text);
        const MemoryPressure::Reading r = MemoryPressure::read(tree.root());
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.level, c.level) << c.name;
    }
    EXPECT_EQ(MemoryPressure::read(laptopProc).level, 1);
}

TEST(MemoryPressure, KernelWithoutPressureInformationIsAbsentNotFailed)
{
    // The tree stays empty. A missing file is absent, unlike the unreadable text above, which is
    // failed.
    ProcTree tree;
    const MemoryPressure::Reading r = MemoryPressure::read(tree.root());
    EXPECT_EQ(r.status, MemoryPressure::Reading::Status::absent);
}

TEST(DiskSpace, RootHasSpaceAndAMissingFolderFails)
{
    const DiskSpace::Reading root = DiskSpace::available(QStringLiteral("/"));
    EXPECT_TRUE(root.error.isEmpty());
    ASSERT_TRUE(root.bytes);
    // Zero is allowed, because a full disk is still a valid reading.
    EXPECT_GE(*root.bytes, 0);

    const DiskSpace::Reading missing = DiskSpace::available(QStringLiteral("/nonexistent/tavrel"));
    EXPECT_FALSE(missing.bytes);
    EXPECT_FALSE(missing.error.isEmpty());
}
