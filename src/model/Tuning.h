#pragma once

// Fixed numbers of the run engine.
namespace Tuning {
inline constexpr double adjustStep = 1800; // seconds added or taken by extend and shorten
inline constexpr int warnBefore = 300;     // seconds before the end of a timed run
inline constexpr int lidLowBattery = 10;   // percent on battery at which the lid-closed mode stops
} // namespace Tuning
