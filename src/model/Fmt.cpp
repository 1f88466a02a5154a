#include "model/Fmt.h"

#include "model/L.h"
#include "model/LocalZone.h"

#include <algorithm>
#include <functional>

namespace {

struct Units {
    QString hour, minute, second, zero;
};

// The shared rule of compact and jp: hours, minutes of the hour, and seconds only below an hour.
QString joinParts(qint64 n, const Units& u, const std::function<QString(qint64, const QString&)>& part)
{
    QString out;
    if (n >= 3600)
        out += part(n / 3600, u.hour);
    if (n % 3600 >= 60)
        out += part((n % 3600) / 60, u.minute);
    if (n < 3600 && n % 60 > 0)
        out += part(n % 60, u.second);
    return out.isEmpty() ? u.zero : out;
}

// At least two digits. The running screen formats its clock every second: no printf.
void appendTwoDigits(QString& text, qint64 value)
{
    if (value >= 100) {
        text += QString::number(value);
        return;
    }
    text += QLatin1Char(char('0' + value / 10));
    text += QLatin1Char(char('0' + value % 10));
}

// The status item's text changes once a minute but is asked for every second: no printf.
QString hoursMinutes(qint64 hours, qint64 minutes)
{
    QString text = QString::number(hours);
    text += QLatin1Char(':');
    appendTwoDigits(text, minutes);
    return text;
}

// Minutes rounded up without adding to the seconds, which may stand at the 64-bit limit.
qint64 minutesUp(qint64 seconds)
{
    return seconds / 60 + (seconds % 60 + 59) / 60;
}

} // namespace

namespace Fmt {

QString hms(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    QString text;
    text.reserve(12);
    appendTwoDigits(text, s / 3600);
    text += QLatin1Char(':');
    appendTwoDigits(text, (s % 3600) / 60);
    text += QLatin1Char(':');
    appendTwoDigits(text, s % 60);
    return text;
}

QString barElapsed(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    return hoursMinutes(s / 3600, (s % 3600) / 60);
}

QString barRemaining(qint64 seconds)
{
    if (seconds > 59) {
        const qint64 minutes = minutesUp(seconds);
        return hoursMinutes(minutes / 60, minutes % 60);
    }
    return L(QStringLiteral("%@秒"), QString::number(std::max<qint64>(0, seconds)));
}

qint64 barRemainingStep(qint64 seconds)
{
    // Whole minutes come out negative, so that they never meet the seconds of the last minute.
    return seconds > 59 ? -minutesUp(seconds) : std::max<qint64>(0, seconds);
}

qint64 barElapsedStep(qint64 seconds)
{
    return std::max<qint64>(0, seconds) / 60;
}

QString compact(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0");
    const Units units{QStringLiteral("h"), QStringLiteral("m"), QStringLiteral("s"), QStringLiteral("0")};
    return joinParts(seconds, units, [](qint64 v, const QString& unit) { return QString::number(v) + unit; });
}

QString jp(qint64 seconds)
{
    const Units keys{QStringLiteral("%@時間"), QStringLiteral("%@分"), QStringLiteral("%@秒"),
                     L(QStringLiteral("0秒"))};
    if (seconds <= 0)
        return keys.zero;
    return joinParts(seconds, keys, [](qint64 v, const QString& key) { return L(key, QString::number(v)); });
}

QString clock(const QDateTime& date)
{
    // "H:mm" of the local time; QDateTime's own formatting is locale-free for these fields.
    return LocalZone::toLocal(date).toString(QStringLiteral("H:mm"));
}

} // namespace Fmt
