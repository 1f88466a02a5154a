#pragma once

#include "services/ClosedSummary.h"

#include <QDateTime>

#include <optional>

// The state of the lid-closed stretch in progress: when it began and the peak temperatures so far.
struct ClosedTracker {
    std::optional<QDateTime> since; // absent: no stretch, the lid counts as open
    ThermalReading peak;
    std::optional<ClosedSummary> last; // the stretch that ended last

    bool isClosed() const { return since.has_value(); }

    // A closing lid starts a stretch; an opening one ends it and gives its summary.
    std::optional<ClosedSummary> lid(bool closed, const QDateTime& at);
    // Raises the peak, only during a stretch; an absent value leaves its field alone.
    void sample(const ThermalReading& reading);
    // Ends a stretch in progress at the end of a run; forgets the last one either way.
    std::optional<ClosedSummary> finish(const QDateTime& at);

private:
    ClosedSummary summaryAt(const QDateTime& at) const;
};
