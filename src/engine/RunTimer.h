#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A repeating timer of the run engine on the main thread; it stops when its handle is destroyed,
// also from inside its own firing.
class RunTimer {
public:
    virtual ~RunTimer() = default;
};

// Makes the run engine's repeating timers, so that tests drive them by hand; the system's are
// QtTimerFactory's.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;

    // Fires every `interval` until the handle is gone; the first firing comes after one interval.
    virtual std::unique_ptr<RunTimer> start(std::chrono::milliseconds interval, std::function<void()> fire) = 0;
};
