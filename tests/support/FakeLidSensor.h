#pragma once

#include "platform/LidSensor.h"

#include <optional>

// A lid that reads what the test set.
class FakeLidSensor : public LidSensor {
public:
    std::optional<bool> closed() override { return value; }
    std::optional<bool> value = false;
};
