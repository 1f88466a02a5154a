/*
 * Follows one lid-closed stretch at a time: lid() begins and ends it, sample() raises its peaks in
 * between, and finish() ends one still running. Whether since is set decides if a stretch is
 * running.
 */
#include "services/ClosedTracker.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<double> higher(std::optional<double> peak, std::optional<double> value)
{
    if (!peak)
        return value;
    if (!value)
        return peak;
    return std::max(*peak, *value);
}

} // namespace

std::optional<ClosedSummary> ClosedTracker::lid(bool closed, qint64 atMs)
{
    if (closed) {
        // A repeated close keeps the first start time and the peaks gathered so far.
        if (!since) {
            since = atMs;
            peak = {};
            last.reset();
        }
        return std::nullopt;
    }
    if (!since)
        return std::nullopt;
    // Taken before since is reset, because summaryAt() dereferences it.
    const ClosedSummary summary = summaryAt(atMs);
    since.reset();
    last = summary;
    return summary;
}

void ClosedTracker::sample(const ThermalReading& reading)
{
    if (!since)
        return;
    peak.chip = higher(peak.chip, reading.chip);
    peak.ssd = higher(peak.ssd, reading.ssd);
    peak.battery = higher(peak.battery, reading.battery);
}

std::optional<ClosedSummary> ClosedTracker::finish(qint64 atMs)
{
    std::optional<ClosedSummary> summary;
    if (since) {
        summary = summaryAt(atMs);
        since.reset();
    }
    last.reset();
    return summary;
}

ClosedSummary ClosedTracker::summaryAt(qint64 atMs) const
{
    // Rounded half away from zero; never negative.
    const double seconds = double(atMs - *since) / 1000.0;
    // 2500 ms give 3 seconds; an end before the start gives 0.
    return {std::max<qint64>(std::llround(seconds), 0), peak};
}
