#pragma once

#include "platform/FingerprintSensor.h"

// A fingerprint reader in the state the test set.
class FakeFingerprintSensor : public FingerprintSensor {
public:
    State state() override { return value; }
    State value = State::ready;
};
