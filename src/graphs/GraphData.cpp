/*
 * Turns a run's samples into what the charts draw: segment numbers, points, lid-closed spans, time
 * ticks and value ranges. No state is kept between calls. The numbers from segments() are handed
 * to points(), which looks them up by index, so both need the same sample list. Time arithmetic
 * runs on the doubles of seconds(), and readings pass through finite() before they become points
 * or widen a range.
 */
#include "graphs/GraphData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Colder than any sensor can read: a damaged file stretches the value range no further.
constexpr double coldest = -300;
// Over ten years of daily ticks; beyond, ticks fall on whole multiples of days, so a damaged
// file cannot ask for billions of them.
constexpr double maxTicks = 3700;
// Seconds whose milliseconds still fit 64 bits, as a sample file allows.
constexpr double dateLimit = 9.2e15;

// Both ends stay empty until a value arrives, so a run without readings differs from one that
// reads 0.
struct Extremes {
    std::optional<double> low;
    std::optional<double> high;

    void add(std::optional<double> value)
    {
        if (!value)
            return;
        // value_or makes the first value both the low and the high.
        low = std::min(low.value_or(*value), *value);
        high = std::max(high.value_or(*value), *value);
    }
};

// Rounds down to a ten and never returns more than 30: a low of 27.4 gives 20, a low of 45 gives
// 30.
double lowerBound(const Extremes& values)
{
    if (!values.low)
        return 30;
    return std::min(std::floor(std::max(*values.low, coldest) / 10) * 10, 30.0);
}

} // namespace

namespace GraphData {

double seconds(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime dateAt(double seconds)
{
    // Held before multiplying: 9.2e15 s is 9.2e18 ms, just under the 64-bit limit of about
    // 9.22e18, beyond which llround has no defined result.
    const double held = std::clamp(seconds, -dateLimit, dateLimit);
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(held * 1000.0)), QTimeZone::utc());
}

std::optional<double> finite(std::optional<double> value)
{
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

// Times of 0, 10, 20 and 200 s have gaps of 10, 10 and 180. The median 10 is raised to 30, the
// limit is 90, and the result is 0, 0, 0, 1.
QList<int> segments(const QList<Sample>& samples)
{
    const qsizetype n = samples.size();
    QList<int> result;
    if (n == 0)
        return result;
    result.reserve(n);
    std::vector<double> times;
    times.reserve(size_t(n));
    for (const Sample& sample : samples)
        times.push_back(seconds(sample.t));
    std::vector<double> gaps;
    // n is at least 1 here, so n - 1 cannot wrap; a single sample leaves no gaps and a median of
    // 0.
    gaps.reserve(size_t(n - 1));
    for (size_t i = 0; i + 1 < times.size(); ++i)
        gaps.push_back(times[i + 1] - times[i]);
    double median = 0;
    if (!gaps.empty()) {
        // The element at k/2 of the sorted gaps: the upper middle one for an even count.
        const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
        // This reorders the gaps, which is why the loop below works each one out again from the
        // times.
        std::nth_element(gaps.begin(), middle, gaps.end());
        median = *middle;
    }
    const double limit = 3 * std::max(median, 30.0);
    int segment = 0;
    result.append(0);
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] - times[i - 1] > limit)
            ++segment;
        result.append(segment);
    }
    return result;
}

QList<GraphPoint> points(const QList<Sample>& samples, const QList<int>& segments, const Picker& pick)
{
    QList<GraphPoint> result;
    result.reserve(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const std::optional<double> value = finite(pick(samples[i]));
        // The id is the index in the full list, so skipped samples leave holes: values at samples
        // 0 and 2 get ids 0 and 2.
        if (value)
            result.append({int(i), samples[i].t, *value, segments.value(i)});
    }
    return result;
}

QList<ClosedSpan> closedSpans(const QList<Sample>& samples)
{
    QList<ClosedSpan> spans;
    std::optional<QDateTime> pending;
    for (const Sample& sample : samples) {
        if (sample.closed && !pending) {
            pending = sample.t;
        } else if (!sample.closed && pending) {
            // The first open sample ends the span; further closed samples before it change
            // nothing.
            spans.append({int(spans.size()), *pending, sample.t});
            pending.reset();
        }
    }
    // Still closed at the end: the span runs to the last sample, unless that would give it no
    // length.
    if (pending && samples.last().t > *pending)
        spans.append({int(spans.size()), *pending, samples.last().t});
    return spans;
}

TimeRange timeRange(const QList<Sample>& samples)
{
    if (samples.isEmpty())
        return {};
    return {samples.first().t, samples.last().t};
}

int tickMinutes(const TimeRange& range)
{
    static constexpr std::array<int, 11> steps{1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720};
    const double minutes = (seconds(range.upper) - seconds(range.lower)) / 60;
    for (int step : steps) {
        // A range of 180 minutes takes 30, as 180 / 15 is 12 steps but 180 / 30 is 6.
        if (minutes / step <= 6)
            return step;
    }
    return 1440;
}

QList<QDateTime> ticks(const TimeRange& range)
{
    return ticks(range, QTimeZone::systemTimeZone());
}

QList<QDateTime> ticks(const TimeRange& range, const QTimeZone& zone)
{
    QList<QDateTime> result;
    if (!range.lower.isValid() || !range.upper.isValid())
        return result;
    const double lower = seconds(range.lower);
    const double upper = seconds(range.upper);
    if (upper < lower)
        return result;
    // Added before rounding and taken off after, so steps fall on the local clock: at +5:30,
    // hourly ticks from 00:00 UTC begin at 00:30 UTC, 06:00 local.
    const double offset = zone.isValid() ? zone.offsetFromUtc(range.lower) : 0;
    double step = tickMinutes(range) * 60.0;
    const double count = (upper - lower) / step;
    // 7400 daily ticks become 3700 ticks two days apart.
    if (count > maxTicks)
        step *= std::ceil(count / maxTicks);
    // Whole seconds up to the limit of a sample's date are exact in a double.
    for (double t = std::ceil((lower + offset) / step) * step - offset; t <= upper; t += step)
        result.append(QDateTime::fromSecsSinceEpoch(qint64(t), QTimeZone::utc()));
    return result;
}

ValueRange tempDomain(const QList<Sample>& samples)
{
    Extremes values;
    for (const Sample& sample : samples) {
        values.add(finite(sample.chip));
        values.add(finite(sample.ssd));
        values.add(finite(sample.bat));
    }
    // A high of 104 gives 110, 85 is raised to 100 and 130 is cut to 120.
    const double upper = values.high ? std::ceil(*values.high / 10) * 10 : 100;
    return {lowerBound(values), std::min(std::max(upper, 100.0), 120.0)};
}

ValueRange sparkDomain(const QList<Sample>& samples)
{
    Extremes values;
    for (const Sample& sample : samples)
        values.add(finite(sample.chip));
    if (!values.high)
        return {30, 80};
    // Above 1e300 the headroom makes no difference and the sum stays finite.
    const double upper = std::ceil((std::min(*values.high, 1e300) + 5) / 10) * 10;
    // A high of 68 gives 73 with its headroom, then 80.
    return {lowerBound(values), std::min(std::max(upper, 70.0), 120.0)};
}

} // namespace GraphData
