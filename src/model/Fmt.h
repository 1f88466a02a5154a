#pragma once

#include <QDateTime>
#include <QString>

// Texts of durations and clock times for the status item, menus, screens and history.
namespace Fmt {

QString hms(qint64 seconds);          // 01:30:00, hours not wrapped at 24
QString barRemaining(qint64 seconds); // rounded up to the next minute, or "59秒" below a minute
QString barElapsed(qint64 seconds);   // 1:30
// What the two bar texts show of the seconds: equal steps give equal texts, so a text asked for
// every second is made only when its step moves.
qint64 barRemainingStep(qint64 seconds);
qint64 barElapsedStep(qint64 seconds);
QString compact(qint64 seconds);      // 1h30m, readable by DurationParser
QString jp(qint64 seconds);           // 1時間30分
QString clock(const QDateTime& date); // 7:05, 24-hour, local time

} // namespace Fmt
