#pragma once

#include <QList>
#include <QString>

// One temperature sensor as one pass over the sensors sees it: degrees Celsius.
struct TemperatureValue {
    QString name;
    double value = 0;

    bool operator==(const TemperatureValue&) const = default;
};

// One value file that a listing of the sensors found.
struct TemperatureFile {
    QByteArray path;      // in the file system's encoding
    QString name;         // the value's name; empty for a battery
    int divisor = 1000;   // the file's units per degree
    bool battery = false; // named "power_supplyN", N counting the batteries read in the same pass

    bool operator==(const TemperatureFile&) const = default;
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

// The value files of the sensors, in the order of the folder listings; their values are not read.
QList<TemperatureFile> list(const QString& sysRoot);
// One pass over files in order. What cannot be read is left out and, when unread is given, its
// index in files is added to it.
QList<TemperatureValue> read(const QList<TemperatureFile>& files, QList<qsizetype>* unread = nullptr);

} // namespace TemperatureSensors
