#pragma once

#include "model/TestHooks.h"

#include <optional>

// The switches of the snapshot mode: a copy of the process environment taken once at first use.
namespace Snapshot {

const Environment& env();
// "TAVREL_SNAPSHOT" is present, whatever its value (the value is the image's path).
bool isRequested();

// Tests give the copy; std::nullopt takes the process environment again.
void setEnvForTesting(std::optional<Environment> environment);

} // namespace Snapshot
