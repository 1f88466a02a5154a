#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

// Optional conditions of a run: end when idle or at a battery floor, wait without power or display.
struct RunConditions {
    bool untilIdle = false;
    std::optional<qint64> batteryFloor; // percent; a file may hold any whole number
    bool whileOnPower = false;
    bool whileExternalDisplay = false;

    static constexpr std::array<qint64, 3> batteryChoices{10, 20, 30};
    static constexpr qint64 defaultBatteryFloor = 20;

    bool operator==(const RunConditions&) const = default;

    bool isEmpty() const;
    QString summary() const;

    QJsonObject toJson() const;
    // nullopt when a value has the wrong type.
    static std::optional<RunConditions> fromJson(const QJsonObject& object);
};

// The fixed numbers of the idle condition.
namespace ConditionTuning {
inline constexpr double idleCPUPercent = 25;
inline constexpr double idleNetBytesPerSecond = 300000;
inline constexpr double idleWindow = 30;
inline constexpr double idleHold = 180;
} // namespace ConditionTuning
