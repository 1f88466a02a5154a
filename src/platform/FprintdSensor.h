#pragma once

#include "platform/FingerprintSensor.h"

#include <QDBusConnection>

// fprintd on the system bus: its default reader and the fingers the calling user has enrolled.
class FprintdSensor : public FingerprintSensor {
public:
    explicit FprintdSensor(QDBusConnection bus);

    State state() override;

private:
    QDBusConnection m_bus;
};
