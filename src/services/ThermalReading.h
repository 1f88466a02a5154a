#pragma once

#include <QMetaType>

#include <optional>

// The three temperatures the readings boil the sensors down to, in degrees Celsius.
struct ThermalReading {
    std::optional<double> chip;    // the hottest processor die sensor
    std::optional<double> ssd;     // the hottest drive sensor
    std::optional<double> battery; // the mean of the battery sensors

    bool isEmpty() const { return !chip && !ssd && !battery; }
    bool operator==(const ThermalReading&) const = default;
};

Q_DECLARE_METATYPE(ThermalReading)
