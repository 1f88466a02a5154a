#pragma once

#include <functional>
#include <optional>

// Whether the lid of the machine is closed. Production wires the Linux reader once; tests give a fake.
// Safe to ask from any thread.
class LidSensor {
public:
    virtual ~LidSensor() = default;

    // Absent when no source can tell (no lid, or none of the sources reachable).
    virtual std::optional<bool> closed() = 0;
    // Called on the main thread when the lid may have changed; a sensor that cannot tell never
    // calls it, and its readers keep asking.
    virtual void setOnChange(std::function<void()> onChange) { (void)onChange; }

    static LidSensor& shared();
    static void setShared(LidSensor* sensor); // not owned; nullptr goes back to the default
};
