#pragma once

#include <QString>

// The self-test's folder and fake sensors, prepared before anything reads them.
namespace SelfTest {

// With "TAVREL_SELFTEST" set: a fresh "tavrel-selftest-config" folder holding the sensors file
// (adapter power, battery 80, external display). Otherwise nothing.
void prepareIfRequested();

// Rewrites the sensors file: power ("ac" or "battery"), battery percent, external display.
void writeSensors(const QString& power, int battery, bool external);

} // namespace SelfTest
