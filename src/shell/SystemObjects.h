#pragma once

class TouchIDSudo;

// The one place where the system's service objects are made: each on first use, after what it needs,
// with its collaborators handed in; the platform's objects are the machine's own from their shared().
// The classes' shared() (and TouchIDControl::system(), LidControl::system()) return what is made
// here; nothing below the shell asks for them. Main thread; kept for the life of the process.
namespace SystemObjects {

// Hands the makers to the accessors; before the first of them is asked. Again is harmless.
void install();

// The fingerprint switch of sudo on the system's PAM file and sudo.
TouchIDSudo& touchID();

} // namespace SystemObjects
