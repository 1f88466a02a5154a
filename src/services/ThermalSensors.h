#pragma once

#include "platform/TemperatureSensors.h"
#include "services/ThermalReading.h"

#include <QList>

#include <functional>

// The temperature readers: passes over the sensors, and the summary into chip, drive and battery.
// Safe on any thread.
namespace ThermalSensors {

// Values at or below 0 and above this are no temperature.
inline constexpr double highestPlausible = 150.0;

// (name, value) pairs; an empty list stands for no readable sensor.
QList<TemperatureValue> readAll(const QString& sysRoot);
// Reads of the machine's sensors that keep the sensors' layout between calls; each reader its own.
std::function<QList<TemperatureValue>()> machineReader();

ThermalReading summarize(const QList<TemperatureValue>& values);

} // namespace ThermalSensors
