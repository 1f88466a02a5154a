/*
 * Keeps backlight levels in memory in place of real devices: add() fills the list and the map that
 * the overrides read, and tests may also change the public fields directly.
 */
#pragma once

#include "platform/Backlight.h"

#include <QList>
#include <QMap>
#include <QPair>

// Backlights that the test sets up; setting one changes its level unless it is told to fail.
class FakeBacklight : public Backlight {
public:
    QStringList devices() override { return order; }

    std::optional<BacklightLevel> level(const QString& device) override
    {
        if (!levels.contains(device))
            return std::nullopt;
        return levels.value(device);
    }

    bool setBrightness(const QString& device, qint64 brightness) override
    {
        // Recorded before the checks, so refused writes and those to unknown devices show up in
        // the list too.
        writes << qMakePair(device, brightness);
        if (failWrites || !levels.contains(device))
            return false;
        levels[device].brightness = brightness;
        return true;
    }

    void add(const QString& device, qint64 brightness, qint64 maxBrightness)
    {
        // Adding the same device twice would list it twice.
        order << device;
        levels.insert(device, BacklightLevel{brightness, maxBrightness});
    }

    QStringList order;
    QMap<QString, BacklightLevel> levels;
    QList<QPair<QString, qint64>> writes;
    bool failWrites = false;
};
