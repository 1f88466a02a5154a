/*
 * Keeps sample lists as pending entries, each with one queued job that writes the oldest entry;
 * saveAndWait() adds a semaphore that the job releases after its write.
 */
#include "services/SampleSaver.h"

#include "services/SerialQueue.h"

#include <QSemaphore>

SampleSaver::SampleSaver(SerialQueue& queue, Write write) : m_queue(queue), m_write(std::move(write)) {}

void SampleSaver::save(const QList<Sample>& samples, const QUuid& id)
{
    enqueue({samples, id, nullptr});
}

// Blocks the calling thread until the queue gets there; called from a job of that queue, it would
// wait for itself.
void SampleSaver::saveAndWait(const QList<Sample>& samples, const QUuid& id)
{
    auto written = std::make_shared<QSemaphore>();
    enqueue({samples, id, written});
    written->acquire();
}

void SampleSaver::enqueue(Pending pending)
{
    {
        QMutexLocker lock(&m_mutex);
        // The list that waits is out of date; its job writes the newer one instead.
        if (!m_pending.isEmpty() && m_pending.last().id == pending.id && !m_pending.last().written) {
            // The entry replaced here has no semaphore; replacing one that has would leave its
            // caller blocked for good.
            m_pending.last() = std::move(pending);
            return;
        }
        m_pending.append(std::move(pending));
    }
    m_queue.start([this] { writeNext(); });
}

void SampleSaver::writeNext()
{
    Pending next;
    {
        QMutexLocker lock(&m_mutex);
        if (m_pending.isEmpty())
            return;
        next = m_pending.takeFirst();
    }
    m_write(next.samples, next.id);
    if (next.written)
        next.written->release();
}
