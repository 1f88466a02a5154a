#pragma once

#include "services/ClosedSummary.h"

#include <QtGlobal>

#include <optional>

// The state of the lid-closed stretch in progress: when it began and the peak temperatures so far.
// Times are milliseconds on the elapsed clock, so a stretch is the time that really passed however
// the wall clock is set meanwhile.
struct ClosedTracker {
    std::optional<qint64> since; // absent: no stretch, the lid counts as open
    ThermalReading peak;
    std::optional<ClosedSummary> last; // the stretch that ended last

    bool isClosed() const { return since.has_value(); }

    // A closing lid starts a stretch; an opening one ends it and gives its summary.
    std::optional<ClosedSummary> lid(bool closed, qint64 atMs);
    // Raises the peak, only during a stretch; an absent value leaves its field alone.
    void sample(const ThermalReading& reading);
    // Ends a stretch in progress at the end of a run; forgets the last one either way.
    std::optional<ClosedSummary> finish(qint64 atMs);

private:
    ClosedSummary summaryAt(qint64 atMs) const;
};
