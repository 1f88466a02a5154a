#pragma once

// Build switches; nothing at run time changes them.
namespace Edition {
inline constexpr bool hasLid = true;
inline constexpr bool hasThermal = true;
inline constexpr bool appStore = false;
} // namespace Edition
