#pragma once

#include <QString>

// Replacing the running application with a downloaded one.
namespace UpdateInstaller {

// Read afresh on every call: the application folder (links resolved) is named "*.app", lies in no
// synced or transient place, and both it and the folder that holds it are writable.
bool canReplaceRunningApp();
bool canReplace(const QString& bundlePath);

} // namespace UpdateInstaller
