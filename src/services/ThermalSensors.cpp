/*
 * Boils named sensor values down to one reading: the hottest die and drive values and the mean of
 * the battery values, with implausible ones left out.
 */
#include "services/ThermalSensors.h"

#include "platform/SysfsFile.h"
#include "platform/TemperatureReader.h"

#include <algorithm>
#include <memory>

namespace {

void keepLarger(std::optional<double>& current, double value)
{
    current = current ? std::max(*current, value) : value;
}

} // namespace

namespace ThermalSensors {

std::function<QList<TemperatureValue>()> machineReader()
{
    // Copies of the returned function share this one reader, which lives until the last copy is
    // gone.
    auto reader = std::make_shared<TemperatureReader>(QString::fromLatin1(SysfsFile::sysRoot));
    return [reader] { return reader->read(); };
}

QList<TemperatureValue> readAll(const QString& sysRoot)
{
    return TemperatureSensors::read(sysRoot);
}

ThermalReading summarize(const QList<TemperatureValue>& values)
{
    ThermalReading reading;
    double batterySum = 0;
    int batteryCount = 0;
    for (const TemperatureValue& v : values) {
        // Negated so that NaN, which fails both comparisons, is skipped too.
        if (!(v.value > 0 && v.value <= highestPlausible))
            continue;
        if (v.name.contains(QLatin1String("tdie")))
            keepLarger(reading.chip, v.value);
        if (v.name.contains(QLatin1String("NAND")))
            keepLarger(reading.ssd, v.value);
        if (v.name.toLower().contains(QLatin1String("battery"))) {
            batterySum += v.value;
            ++batteryCount;
        }
    }
    // With no battery value the field stays absent instead of dividing by zero.
    if (batteryCount > 0)
        reading.battery = batterySum / batteryCount;
    return reading;
}

} // namespace ThermalSensors
