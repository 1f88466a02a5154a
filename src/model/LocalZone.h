#pragma once

#include <QDateTime>
#include <QTimeZone>

// The machine's time zone, kept between conversions: a local time converted through the C library
// looks at the zone file every time, and a running screen converts every second. A change of the
// zone (the TZ variable, or /etc/localtime replaced) is seen within a second. Any thread.
namespace LocalZone {

// The system zone; invalid when it cannot be made out, and toLocal then uses Qt's local time.
QTimeZone current();
// The same moment in the current zone.
QDateTime toLocal(const QDateTime& date);

} // namespace LocalZone
