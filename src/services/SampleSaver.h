#pragma once

#include "services/Sample.h"

#include <QList>
#include <QMutex>
#include <QUuid>

#include <functional>
#include <memory>

class QSemaphore;
class SerialQueue;

// Writes the sample lists of runs on a serial queue, off the caller's thread. At most one list
// of a run waits to be written: a newer one replaces it, so a slow disk costs writes, not time.
// Lists are written in the order they were handed over. Any thread.
class SampleSaver {
public:
    using Write = std::function<void(const QList<Sample>& samples, const QUuid& id)>;

    // The queue must outlive the saver's jobs.
    SampleSaver(SerialQueue& queue, Write write);
    SampleSaver(const SampleSaver&) = delete;
    SampleSaver& operator=(const SampleSaver&) = delete;

    void save(const QList<Sample>& samples, const QUuid& id);
    // Saves behind every write handed over before, and returns once this list is written.
    void saveAndWait(const QList<Sample>& samples, const QUuid& id);

private:
    struct Pending {
        QList<Sample> samples;
        QUuid id;
        std::shared_ptr<QSemaphore> written; // set when somebody waits for this list
    };

    void enqueue(Pending pending);
    void writeNext();

    SerialQueue& m_queue;
    Write m_write;
    QMutex m_mutex;
    QList<Pending> m_pending; // one queued job for each
};
