#pragma once

#include <QString>

#include <functional>
#include <optional>

// Keeps the application folder's file name equal to the name it declares: a folder in /opt or
// ~/Applications that arrived as "Tavrel 2.app" is renamed to "Tavrel.app" by a detached script
// after the application has quit, and the script opens it again.
namespace AppBundleName {

// "CFBundleName" of Contents/Info.plist, read from disk now, followed by ".app"; none without a name.
std::optional<QString> expectedFileName();

// The first step of a launch. True when the renaming script was started and the application is
// about to quit: the launch must go no further.
bool fixIfNeeded();

// The script as /bin/sh runs it: lock, source, destination, relaunch ("1" or "0"), tries.
const char* renamingScript();

// Tests: the number of 0.2-second waits for the lock, letting go of the lock as the process's end
// would, and what stands for the request to quit.
void setWaitTriesForTesting(int tries);
void releaseLockForTesting();
void setTerminateForTesting(std::function<void()> terminate);

} // namespace AppBundleName
