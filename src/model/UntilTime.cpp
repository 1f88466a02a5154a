#include "model/UntilTime.h"

namespace {

// The local moment of `time` on `day`, or the first moment after a gap that swallows it.
std::optional<QDateTime> firstMomentAt(const QDate& day, const QTime& time)
{
    const QDateTime exact(day, time);
    if (exact.isValid() && exact.date() == day && exact.time() == time) {
        // A time that happens twice: the earlier of the two readings has the larger offset.
        for (int shift : {3600, 1800, 7200}) {
            const QDateTime earlier = exact.addSecs(-shift);
            if (earlier.date() == day && earlier.time() == time)
                return earlier;
        }
        return exact;
    }
    // Skipped by a daylight-saving change: walk forward minute by minute to the first time that exists.
    for (int m = 1; m <= 24 * 60; ++m) {
        const QTime t = time.addSecs(60 * m);
        if (t < time)
            break; // past midnight: the next day is searched by the caller
        const QDateTime candidate(day, t);
        if (candidate.isValid() && candidate.date() == day && candidate.time() == t)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

namespace UntilTime {

std::optional<QDateTime> nextDate(int hour, int minute, const QDateTime& after)
{
    const QTime time(hour, minute, 0);
    if (!time.isValid() || !after.isValid())
        return std::nullopt;
    const QDate start = after.toLocalTime().date();
    for (int days = 0; days <= 3; ++days) {
        const auto candidate = firstMomentAt(start.addDays(days), time);
        if (candidate && *candidate > after)
            return candidate;
    }
    return std::nullopt;
}

} // namespace UntilTime
