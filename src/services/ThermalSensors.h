#pragma once

#include "platform/TemperatureSensors.h"
#include "services/ThermalReading.h"

#include <QList>

// The stateless temperature reader: one pass over the sensors, and the summary into chip, drive and
// battery. Safe on any thread.
namespace ThermalSensors {

// Values at or below 0 and above this are no temperature.
inline constexpr double highestPlausible = 150.0;

// (name, value) pairs; an empty list stands for no readable sensor.
QList<TemperatureValue> readAll();
QList<TemperatureValue> readAll(const QString& sysRoot);

ThermalReading summarize(const QList<TemperatureValue>& values);

} // namespace ThermalSensors
