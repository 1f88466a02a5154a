/*
 * Hands out the shared lid sensor: the replacement while one is set, else a Linux reader on the
 * system bus built on first use. The pointer is atomic because any thread may ask.
 */
#include "platform/LidSensor.h"

#include "platform/LinuxLidSensor.h"

#include <QDBusConnection>

#include <atomic>

namespace {

std::atomic<LidSensor*> replacement{nullptr};

} // namespace

LidSensor& LidSensor::shared()
{
    if (LidSensor* sensor = replacement.load())
        return *sensor;
    static LinuxLidSensor systemSensor(QDBusConnection::systemBus());
    return systemSensor;
}

void LidSensor::setShared(LidSensor* sensor)
{
    replacement.store(sensor);
}
