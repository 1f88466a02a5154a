#pragma once

#include <QString>

// How hard the machine is pressed for memory, from the kernel's pressure stall information
// (/proc/pressure/memory). The level uses the numbering the readings grade: 1 normal, 2 warning,
// 4 critical.
namespace MemoryPressure {

// Shares of the last ten seconds, in percent, above which the level rises.
inline constexpr double warningSomeAvg10 = 10.0;  // some task waited for memory
inline constexpr double criticalFullAvg10 = 10.0; // every running task waited at once

struct Reading {
    enum class Status { ok, absent, failed };
    Status status = Status::absent; // absent: the kernel keeps no such information
    int level = 0;
    int error = 0; // errno when failed; EINVAL for a file that does not read as expected
};

Reading read(const QString& procRoot);

} // namespace MemoryPressure
