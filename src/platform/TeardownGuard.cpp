/*
 * arm() starts a thread that sleeps until the destructor sets m_done or the limit passes; in the
 * second case it ends the process.
 */
#include "platform/TeardownGuard.h"

#include <cstdio>
#include <unistd.h>

TeardownGuard::~TeardownGuard()
{
    if (!m_watch.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_doneChanged.notify_one();
    m_watch.join();
}

void TeardownGuard::arm(int result, std::chrono::milliseconds limit)
{
    if (m_watch.joinable())
        return;
    m_watch = std::thread([this, result, limit] {
        std::unique_lock lock(m_mutex);
        // The predicate also catches an m_done set before this wait began.
        if (m_doneChanged.wait_for(lock, limit, [this] { return m_done; }))
            return;
        std::fputs("Tavrel: the application object did not go in time; the process ends here.\n", stderr);
        std::fflush(nullptr);
        // Skips exit handlers and static destructors, hence the flush by hand.
        _exit(result);
    });
}
