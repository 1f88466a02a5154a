#pragma once

#include "engine/RunTimer.h"

// Qt timers on the main event loop, which keep firing while a menu is open or a window moves.
class QtTimerFactory : public TimerFactory {
public:
    std::unique_ptr<RunTimer> start(std::chrono::milliseconds interval, std::function<void()> fire) override;
};
