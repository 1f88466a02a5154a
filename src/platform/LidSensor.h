#pragma once

#include <optional>

// Whether the lid of the machine is closed. Production wires the Linux reader once; tests give a fake.
// Safe to ask from any thread.
class LidSensor {
public:
    virtual ~LidSensor() = default;

    // Absent when no source can tell (no lid, or none of the sources reachable).
    virtual std::optional<bool> closed() = 0;

    static LidSensor& shared();
    static void setShared(LidSensor* sensor); // not owned; nullptr goes back to the default
};
