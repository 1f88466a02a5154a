#include "services/SerialQueue.h"

SerialQueue::SerialQueue(const QString& name, QThread::Priority priority)
    : m_priority(priority), m_thread(QThread::create([this] { run(); }))
{
    m_thread->setObjectName(name);
}

SerialQueue::~SerialQueue()
{
    {
        QMutexLocker lock(&m_mutex);
        m_ending = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
}

void SerialQueue::start(std::function<void()> job)
{
    QMutexLocker lock(&m_mutex);
    m_jobs.push_back(std::move(job));
    // The thread starts with the first job: a launch that records nothing has none.
    if (!m_started) {
        m_started = true;
        m_thread->start(m_priority);
    }
    m_wake.wakeOne();
}

void SerialQueue::waitForDone()
{
    QMutexLocker lock(&m_mutex);
    while (m_busy || !m_jobs.empty())
        m_done.wait(&m_mutex);
}

void SerialQueue::run()
{
    // The two lists trade places and keep their room, so that a job in steady use allocates nothing.
    std::vector<std::function<void()>> running;
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_jobs.empty() && !m_ending)
            m_wake.wait(&m_mutex);
        if (m_jobs.empty())
            return;
        running.swap(m_jobs);
        m_busy = true;
        lock.unlock();
        for (const std::function<void()>& job : running)
            job();
        running.clear();
        lock.relock();
        m_busy = false;
        if (m_jobs.empty())
            m_done.wakeAll();
    }
}
