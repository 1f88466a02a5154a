/*
 * Hands out the shared sensor: the replacement while one is set, else an fprintd client on the
 * system bus built on first use. The atomic pointer allows setting and asking from different
 * threads.
 */
#include "platform/FingerprintSensor.h"

#include "platform/FprintdSensor.h"

#include <QDBusConnection>

#include <atomic>

namespace {

std::atomic<FingerprintSensor*> replacement{nullptr};

} // namespace

FingerprintSensor& FingerprintSensor::shared()
{
    if (FingerprintSensor* sensor = replacement.load())
        return *sensor;
    static FprintdSensor systemSensor(QDBusConnection::systemBus());
    return systemSensor;
}

void FingerprintSensor::setShared(FingerprintSensor* sensor)
{
    replacement.store(sensor);
}
