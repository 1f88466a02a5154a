#pragma once

#include <QStringList>

#include <optional>

// A backlight's setting in its own steps.
struct BacklightLevel {
    qint64 brightness = 0;
    qint64 maxBrightness = 0; // above 0
};

// The machine's display backlights by their device names ("intel_backlight"). Production wires
// the sysfs reader that writes through logind once; tests give a fake.
class Backlight {
public:
    virtual ~Backlight() = default;

    // The devices, the one that drives the built-in panel best first; empty when there is none.
    virtual QStringList devices() = 0;
    // Absent when the device or its values cannot be read.
    virtual std::optional<BacklightLevel> level(const QString& device) = 0;
    // Sets the brightness in the device's steps (0 to its maximum); false when that failed.
    virtual bool setBrightness(const QString& device, qint64 brightness) = 0;

    static Backlight& shared();                  // main thread
    static void setShared(Backlight* backlight); // not owned; nullptr goes back to the default
};
