#pragma once

#include <QtGlobal>

// The time since boot, suspend included, which setting the wall clock never moves.
namespace BootClock {

// Milliseconds since boot.
qint64 msecs();

} // namespace BootClock
