/*
 * Checks which lists a SampleSaver writes when saves arrive faster than the queue can write. The
 * fake write holds the first list at a gate, so the following saves pile up in a known state, and
 * then notes each finished write as list size and run id. The size is enough to tell the lists
 * apart, as each save in a test uses another length.
 */
#include "services/SampleSaver.h"
#include "services/SerialQueue.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <thread>

namespace {

Sample at(int seconds)
{
    Sample s;
    s.t = QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
    return s;
}

QList<Sample> series(int count)
{
    QList<Sample> list;
    for (int i = 0; i < count; ++i)
        list << at(i);
    return list;
}

// A saver on its own serial queue whose writes are recorded; the first write can be held.
class SampleSaverTest : public ::testing::Test {
protected:
    // A held write must be let go before the wait, or the wait would never end. The wait is needed
    // because m_queue, declared first, is destroyed last: a job still running would use the gate
    // and the mutex after they are gone.
    ~SampleSaverTest() override
    {
        m_gate.release(100);
        m_queue.waitForDone();
    }

    SampleSaver::Write recording()
    {
        return [this](const QList<Sample>& samples, const QUuid& id) {
            // Counted before the gate and recorded after it: m_started == 1 means the first write
            // is held, while m_writes has finished writes only. The mutex is taken after the gate,
            // so writes() does not block meanwhile.
            if (m_started++ == 0 && m_holdFirst)
                m_gate.acquire();
            QMutexLocker lock(&m_mutex);
            m_writes.append({samples.size(), id});
        };
    }
    QList<std::pair<qsizetype, QUuid>> writes()
    {
        QMutexLocker lock(&m_mutex);
        return m_writes;
    }

    SerialQueue m_queue{QStringLiteral("test.samples"), QThread::NormalPriority};
    QSemaphore m_gate;
    std::atomic<bool> m_holdFirst = true;
    std::atomic<int> m_started = 0;
    QMutex m_mutex;
    QList<std::pair<qsizetype, QUuid>> m_writes;
    const QUuid m_run = QUuid::createUuid();
};

} // namespace

TEST_F(SampleSaverTest, ANewerListReplacesTheOneThatWaits)
{
    SampleSaver saver(m_queue, recording());
    saver.save(series(1), m_run);
    // Without this wait the first list might still be in line itself, and the second would replace
    // it.
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_started == 1; })); // held while written
    saver.save(series(2), m_run);
    saver.save(series(3), m_run);
    m_gate.release();
    m_queue.waitForDone();
    using Write = std::pair<qsizetype, QUuid>;
    EXPECT_EQ(writes(), (QList<Write>{{1, m_run}, {3, m_run}}));
}

TEST_F(SampleSaverTest, AnotherRunsListIsWrittenToo)
{
    const QUuid next = QUuid::createUuid();
    SampleSaver saver(m_queue, recording());
    saver.save(series(1), m_run);
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_started == 1; }));
    saver.save(series(2), m_run);
    saver.save(series(5), next);
    m_gate.release();
    m_queue.waitForDone();
    using Write = std::pair<qsizetype, QUuid>;
    // List 2 is the last state of its run, so a list of the next run must not push it out.
    EXPECT_EQ(writes(), (QList<Write>{{1, m_run}, {2, m_run}, {5, next}}));
}

TEST_F(SampleSaverTest, AWaitedSaveLandsAfterTheWriteInFlight)
{
    SampleSaver saver(m_queue, recording());
    saver.save(series(1), m_run);
    ASSERT_TRUE(TestEnv::waitUntil([this] { return m_started == 1; }));
    saver.save(series(2), m_run);

    // The waiting caller cannot let the held write go itself.
    std::atomic<bool> waiting = false;
    std::thread release([&] {
        while (!waiting)
            std::this_thread::yield();
        m_gate.release();
    });
    waiting = true;
    saver.saveAndWait(series(4), m_run);
    const auto written = writes(); // already there when the wait returns
    release.join();
    // The list that waited may have gone out before the waited one came; it never comes after.
    ASSERT_GE(written.size(), 2);
    EXPECT_EQ(written.first().first, 1);
    EXPECT_EQ(written.last().first, 4);
}
