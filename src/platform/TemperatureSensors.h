#pragma once

#include <QList>
#include <QString>

// One temperature sensor as one pass over the sensors sees it: degrees Celsius.
struct TemperatureValue {
    QString name;
    double value = 0;

    bool operator==(const TemperatureValue&) const = default;
};

// The machine's temperature sensors from sysfs: hwmon chips, thermal zones and the batteries'
// own sensors. sysRoot is the folder of the sysfs tree ("/sys"; a fixture tree in tests).
//
// The names are ours, made so that the readings' summary can group them: a processor die sensor
// carries chipTag, a solid-state drive sensor ssdTag, a battery sensor batteryTag, and every other
// sensor a name that holds none of them.
namespace TemperatureSensors {

inline constexpr const char* chipTag = "tdie";
inline constexpr const char* ssdTag = "NAND";
inline constexpr const char* batteryTag = "battery";

// Never fails: what cannot be read is left out, and a machine without sensors gives an empty list.
QList<TemperatureValue> read(const QString& sysRoot);

} // namespace TemperatureSensors
