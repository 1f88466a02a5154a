#pragma once

#include <QMetaType>

#include <optional>

// The power reading of the information rows.
struct PowerInfo {
    bool onAC = true;           // false only while the machine draws on its battery
    std::optional<int> percent; // battery charge
    bool charging = false;
    std::optional<int> minutes; // to empty on battery, to full on the adapter; only when 1 or more
    bool calculating = false;   // the system is still estimating the time

    bool operator==(const PowerInfo&) const = default;
};

Q_DECLARE_METATYPE(PowerInfo)
