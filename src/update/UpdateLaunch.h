#pragma once

#include <QString>

#include <optional>

// The update code's bookkeeping in every launch: the launched version and whether an update has
// just completed.
namespace UpdateLaunch {

// UPDATE_PROMPT_SNAPSHOT is set and not empty.
bool isSnapshotting();

// Records the launched version; the version to announce as the completed update, or none. A copy
// that cannot replace itself records nothing.
std::optional<QString> noteLaunchedVersion(bool canReplaceItself);

} // namespace UpdateLaunch
