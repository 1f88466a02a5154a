#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

// Ends the process with the tests' result when tearing the application object down hangs. Qt 6.4's
// Wayland client can deadlock there: its event thread waits in wl_display_read_events for a reader
// that has gone, and the display's destructor waits for that thread. The tests have all run by then.
class TeardownGuard {
public:
    TeardownGuard() = default;
    TeardownGuard(const TeardownGuard&) = delete;
    TeardownGuard& operator=(const TeardownGuard&) = delete;
    ~TeardownGuard()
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

    void arm(int result, std::chrono::seconds limit)
    {
        m_watch = std::thread([this, result, limit] {
            std::unique_lock lock(m_mutex);
            if (m_doneChanged.wait_for(lock, limit, [this] { return m_done; }))
                return;
            std::fputs("The application object did not go within the limit; ending with the tests' result.\n", stderr);
            std::fflush(nullptr);
            _exit(result);
        });
    }

private:
    std::thread m_watch;
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
};
