#pragma once

#include <QString>

#include <optional>

// The kernel's running totals that CPU load and network throughput are computed from.
// procRoot is the folder of the proc file system ("/proc"; a fixture tree in tests).
namespace ProcCounters {

struct CpuTicks {
    quint64 busy = 0;  // user, nice, system, interrupts and stolen time of all processors
    quint64 total = 0; // busy plus idle and waiting for input/output
};

struct CpuRead {
    std::optional<CpuTicks> ticks;
    int error = 0; // errno; EINVAL when the file does not read as expected
};

struct NetRead {
    std::optional<quint64> bytes; // received plus sent over every interface but loopback
    int error = 0;                // errno; ENODATA when no interface is listed at all
};

CpuRead readCpu(const QString& procRoot);
NetRead readNetBytes(const QString& procRoot);

} // namespace ProcCounters
