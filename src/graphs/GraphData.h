#pragma once

#include "services/Sample.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <functional>
#include <optional>

// One plotted value: the sample's index in the run, its time, the value and its line segment.
struct GraphPoint {
    int id = 0;
    QDateTime t;
    double v = 0;
    int seg = 0;

    bool operator==(const GraphPoint&) const = default;
};

// A stretch with the lid closed, from its first closed sample to the time it is known to have ended.
struct ClosedSpan {
    int id = 0;
    QDateTime start;
    QDateTime end;

    bool operator==(const ClosedSpan&) const = default;
};

// What the charts of a run draw, worked out from its samples (oldest first). Pure functions; a
// value that is no finite number counts as absent everywhere.
namespace GraphData {

struct TimeRange {
    QDateTime lower;
    QDateTime upper;

    bool operator==(const TimeRange&) const = default;
};

struct ValueRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const ValueRange&) const = default;
};

using Picker = std::function<std::optional<double>(const Sample&)>;

// One segment number per sample; a new segment starts after a gap longer than three times the
// usual spacing (the median gap, at least 30 seconds).
QList<int> segments(const QList<Sample>& samples);
// The samples for which `pick` gives a finite value, with their index and segment.
QList<GraphPoint> points(const QList<Sample>& samples, const QList<int>& segments, const Picker& pick);
QList<ClosedSpan> closedSpans(const QList<Sample>& samples);

// The first and the last sample's time (nothing to span without samples).
TimeRange timeRange(const QList<Sample>& samples);
// Minutes between two time ticks: the first of 1, 2, 5 … 720 that gives at most six steps, else a day.
int tickMinutes(const TimeRange& range);
// The ticks within the range on whole steps of the local clock (the zone's offset at the lower
// bound), ascending; the upper bound counts.
QList<QDateTime> ticks(const TimeRange& range);
QList<QDateTime> ticks(const TimeRange& range, const QTimeZone& zone);

// The temperature panel's degrees: 30 to 100 at least, in steps of ten, never above 120.
ValueRange tempDomain(const QList<Sample>& samples);
// The sparkline's degrees: 30 to 70 at least, 5 degrees of room above the highest chip reading.
ValueRange sparkDomain(const QList<Sample>& samples);

// Seconds since 1970 with their fraction; a difference of two never overflows.
double seconds(const QDateTime& time);
// The time of seconds since 1970, held within the dates a sample file can hold.
QDateTime dateAt(double seconds);
// The value when it is a finite number.
std::optional<double> finite(std::optional<double> value);

} // namespace GraphData
