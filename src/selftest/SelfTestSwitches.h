#pragma once

#include <QString>

#include <optional>

// The self-test's own switches, read from its copy of the environment.
namespace SelfTest {

inline constexpr int defaultRounds = 3;
inline constexpr int minRounds = 2;
inline constexpr int maxRounds = 20;
// The largest leak the switch may ask for, in megabytes.
inline constexpr double maxLeakMB = 4096;

// An optional sign and decimal digits, clamped to 2 ... 20; anything else gives 3.
int roundsFrom(const std::optional<QString>& text);
// The bytes to hold for a leak value in megabytes; 0 (nothing) for a value that is no number, not
// positive, not finite or above the largest one.
qint64 leakBytesFrom(const std::optional<QString>& text);

// Computed once from "TAVREL_SELFTEST_ROUNDS".
int rounds();
qint64 leakBytes(); // "TAVREL_SELFTEST_LEAK"
bool traceOn();     // "TAVREL_SELFTEST_TRACE" is exactly "1"
bool wrongOn();     // "TAVREL_SELFTEST_WRONG" is exactly "1"

} // namespace SelfTest
