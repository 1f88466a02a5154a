#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the process with its result when tearing the application object down hangs. Qt 6.4's Wayland
// client can deadlock there: its event thread waits in wl_display_read_events for a reader that has
// gone, and the display's destructor waits for that thread. Everything of worth is done by then.
class TeardownGuard {
public:
    TeardownGuard() = default;
    TeardownGuard(const TeardownGuard&) = delete;
    TeardownGuard& operator=(const TeardownGuard&) = delete;
    ~TeardownGuard();

    // From now on, the process ends with `result` unless this guard goes within `limit`.
    void arm(int result, std::chrono::milliseconds limit);

private:
    std::thread m_watch;
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
};
