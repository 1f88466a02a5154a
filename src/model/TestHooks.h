#pragma once

#include "model/EnvironmentCopy.h"

#include <QString>

#include <optional>

// Test mode without administrator rights, and the paths it redirects. Read once from the
// process environment; outside the test mode nothing here has any effect.
namespace TestHooks {

const Environment& env();
bool noAdmin(); // TAVREL_TEST_NO_ADMIN is exactly "1", or a self-test runs
QString pmsetPath();
QString coverstayDaemonPath();
QString coverstayHelperPath();
QString coverstayHelperSource();
// The value of a gated variable: set, not empty, and the test mode on.
std::optional<QString> gated(const QString& name);

// Tests give the copies of the environment; std::nullopt takes the process environment again.
void setEnvForTesting(std::optional<Environment> environment);

} // namespace TestHooks

// The switches of the scripted self-test.
namespace SelfTest {

const Environment& env();
bool isRequested();
std::optional<QString> reportPath();
QString configDir();   // beside the report: "tavrel-selftest-config"
QString sensorsFile(); // configDir() + "/sensors"

} // namespace SelfTest
