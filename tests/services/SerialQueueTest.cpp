#include "services/SerialQueue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSemaphore>

#include <optional>
#include <set>
#include <vector>

// The samples' reads and writes rely on it: one job at a time, in order, on one thread of its own.
TEST(SerialQueue, RunsJobsInOrderOneAtATimeOnItsOwnThread)
{
    std::vector<int> order;
    std::set<Qt::HANDLE> threads;
    int running = 0;
    int overlaps = 0;
    QSemaphore hold;
    SerialQueue queue(QStringLiteral("test.serial"), QThread::NormalPriority);
    queue.start([&] { hold.acquire(); }); // the next ones queue up behind it
    for (int i = 0; i < 50; ++i) {
        queue.start([&, i] {
            overlaps += running++;
            order.push_back(i);
            threads.insert(QThread::currentThreadId());
            --running;
        });
    }
    hold.release();
    queue.waitForDone();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(overlaps, 0);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), QThread::currentThreadId());

    // Later jobs still run after the queue went idle.
    queue.start([&] { order.push_back(50); });
    queue.waitForDone();
    EXPECT_EQ(order.size(), 51u);
}

TEST(SerialQueue, EndingRunsTheJobsStillWaiting)
{
    int ran = 0;
    QSemaphore hold;
    {
        SerialQueue queue(QStringLiteral("test.serial"), QThread::LowPriority);
        queue.start([&] { hold.acquire(); });
        for (int i = 0; i < 5; ++i)
            queue.start([&] { ++ran; });
        hold.release();
    }
    EXPECT_EQ(ran, 5);
}

namespace {

// Threads of this process by name: other tests' and Qt's own threads come and go meanwhile.
qsizetype threadsNamed(const QByteArray& name)
{
    qsizetype count = 0;
    const QString tasks = QStringLiteral("/proc/self/task/");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

} // namespace

// A launch that records nothing pays for no thread: it starts with the first job.
TEST(SerialQueue, StartsItsThreadWithTheFirstJob)
{
    SerialQueue queue(QStringLiteral("test.idle"), QThread::NormalPriority);
    EXPECT_EQ(threadsNamed("test.idle"), 0);
    queue.waitForDone();
    bool ran = false;
    queue.start([&] { ran = true; });
    queue.waitForDone();
    EXPECT_TRUE(ran);
    EXPECT_EQ(threadsNamed("test.idle"), 1);
}
