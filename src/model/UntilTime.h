#pragma once

#include <QDateTime>

#include <optional>

namespace UntilTime {

// The next moment strictly after `after` whose local hour and minute are the given ones and whose
// second is 0. A time skipped by a daylight-saving change gives the first moment after the gap;
// a time that happens twice gives the first of the two.
std::optional<QDateTime> nextDate(int hour, int minute, const QDateTime& after);

} // namespace UntilTime
