#pragma once

#include "update/UpdatePrompt.h"

#include <QString>

#include <functional>

// Replacing the running application with a downloaded one.
namespace UpdateInstaller {

// Read afresh on every call: the application folder (links resolved) is named "*.app", lies in no
// synced or transient place, and both it and the folder that holds it are writable.
bool canReplaceRunningApp();
bool canReplace(const QString& bundlePath);

// The automatic road: download and verify the feed's archive now, replace the application when it
// quits. Until the installer exists this only notes the request.
void prepareForQuit(const UpdatePrompt::Feed& feed, const QString& currentVersion);
using Preparer = std::function<void(const UpdatePrompt::Feed&, const QString&)>;
void setPreparerForTesting(Preparer preparer);

} // namespace UpdateInstaller
