#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <vector>

// One thread that runs the jobs handed to it one at a time, in the order they came. Unlike a
// thread pool it allocates nothing of its own for a job once it has run a few: a job every half
// minute costs the thread's wake and no work in the caller's heap. Any thread.
class SerialQueue {
public:
    SerialQueue(const QString& name, QThread::Priority priority);
    // Runs the jobs still waiting, then ends the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void start(std::function<void()> job);
    // Returns once every job handed over before has run. Never from one of the jobs.
    void waitForDone();

private:
    void run();

    QMutex m_mutex;
    QWaitCondition m_wake; // a job came, or the queue ends
    QWaitCondition m_done; // nothing waits and nothing runs
    std::vector<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_ending = false;
    bool m_started = false;
    QThread::Priority m_priority;
    std::unique_ptr<QThread> m_thread;
};
