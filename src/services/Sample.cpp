/*
 * Converts one sample to a JSON object and back. The time and the closed flag are written always
 * and required on reading, while absent readings are left out of the object and come back as
 * absent. Both directions share the key constants and one limit on the time.
 */
#include "services/Sample.h"

#include "model/JsonRead.h"

#include <algorithm>
#include <cmath>

namespace {

const QString keyT = QStringLiteral("t");
const QString keyChip = QStringLiteral("chip");
const QString keySsd = QStringLiteral("ssd");
const QString keyBat = QStringLiteral("bat");
const QString keyPct = QStringLiteral("pct");
const QString keyCpu = QStringLiteral("cpu");
const QString keyClosed = QStringLiteral("closed");

template <typename T> void putIfPresent(QJsonObject& object, const QString& key, const std::optional<T>& value)
{
    if (value)
        object.insert(key, *value);
}

// Times 1000 this is 9.2e18, just under the 64-bit maximum of about 9.223e18.
constexpr double secondsLimit = 9.2e15; // seconds whose milliseconds still fit 64 bits

// Seconds since 1970 as a date; a value that makes no date (not finite, or beyond the millisecond
// range) is none, so a damaged file cannot overflow the conversion.
std::optional<QDateTime> dateFromSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > secondsLimit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

} // namespace

double Sample::storedSeconds(const QDateTime& t)
{
    // Milliseconds become fractional seconds: 1500 is stored as 1.5. The clamp uses the limit that
    // dateFromSeconds() still accepts, so a time at the far end of the range remains readable.
    return std::clamp(double(t.toMSecsSinceEpoch()) / 1000.0, -secondsLimit, secondsLimit);
}

QJsonObject Sample::toJson() const
{
    QJsonObject object;
    object.insert(keyT, storedSeconds(t));
    putIfPresent(object, keyChip, chip);
    putIfPresent(object, keySsd, ssd);
    putIfPresent(object, keyBat, bat);
    putIfPresent(object, keyPct, pct);
    putIfPresent(object, keyCpu, cpu);
    object.insert(keyClosed, closed);
    return object;
}

std::optional<Sample> Sample::fromJson(const QJsonObject& object)
{
    JsonRead read(object);
    const auto seconds = read.optionalDouble(keyT);
    const auto closed = read.optionalBool(keyClosed);
    Sample sample;
    sample.chip = read.optionalDouble(keyChip);
    sample.ssd = read.optionalDouble(keySsd);
    sample.bat = read.optionalDouble(keyBat);
    sample.pct = read.optionalInt64(keyPct);
    sample.cpu = read.optionalDouble(keyCpu);
    // Checked once after all the reads, so a problem recorded for an optional field also rejects
    // the whole sample instead of yielding a partial one.
    if (!read.ok() || !seconds || !closed)
        return std::nullopt;
    const auto t = dateFromSeconds(*seconds);
    if (!t)
        return std::nullopt;
    sample.t = *t;
    sample.closed = *closed;
    return sample;
}
