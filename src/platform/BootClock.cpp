#include "platform/BootClock.h"

#include <ctime>

// CLOCK_BOOTTIME rather than CLOCK_MONOTONIC: a run's time counts while the machine sleeps, so a
// run that a suspend interrupted still ends when it said it would.
qint64 BootClock::msecs()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
