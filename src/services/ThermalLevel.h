#pragma once

#include <optional>

// How hot the chip runs.
enum class ThermalLevel { normal, warm, hot };

namespace ThermalLevels {

inline constexpr double warmAt = 85.0;
inline constexpr double hotAt = 95.0;

// No temperature counts as normal.
constexpr ThermalLevel forChip(std::optional<double> chip)
{
    if (!chip)
        return ThermalLevel::normal;
    if (*chip >= hotAt)
        return ThermalLevel::hot;
    if (*chip >= warmAt)
        return ThermalLevel::warm;
    return ThermalLevel::normal;
}

} // namespace ThermalLevels
