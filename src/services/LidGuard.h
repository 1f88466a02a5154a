#pragma once

#include "services/AdminResult.h"

#include <QString>

#include <functional>
#include <optional>

class TouchIDSudo;

// The lid-closed mode: the system-wide sleep setting switched off with administrator rights and a
// root watchdog that switches it back when the application asks (a marker file), when the
// application's process is gone, or on low battery. Stateless: the state lives in the system
// setting, the watchdog and the marker files.
namespace LidGuard {

inline constexpr const char* resetDaemonLabel = "jp.hedmarsk.tavrel.sleep-reset";

// The three operations return at once; their work runs on the thread pool and the completion on the
// main thread. The fingerprint switch tells how root is asked for; it outlives the work.
void start(const TouchIDSudo& touchID, qint32 pid, std::function<void(AdminResult)> completion);
// `completion` gets true when the setting was seen switched back.
void release(bool sleepIfClosed, std::function<void(bool)> completion);
void release(std::function<void(bool)> completion);
void restoreLeftover(const TouchIDSudo& touchID, std::function<void(AdminResult)> completion);

// True when system sleep is disabled now; absent when nothing can tell.
std::optional<bool> disabledNow();
// Blocks for up to `limit` seconds until the setting equals `wanted`; an unknown state never counts.
// Gives up, answering false, within a tenth of a second of `givenUp` answering true.
bool waitState(bool wanted, int limit, const std::function<bool()>& givenUp = {});
// Runs a /bin/sh command line as root (in the test mode with the user's own rights): through the
// fingerprint when the switch is on, else with the password; blocks.
AdminResult runAdmin(const TouchIDSudo& touchID, const QString& commandLine, const QString& prompt);

// The two sources behind disabledNow. Linux has no registry to read, so the first never tells.
std::optional<bool> registryDisabled();
std::optional<bool> pmsetDisabled();

// The fingerprint route of runAdmin: the sudo program in a pseudo-terminal, given up as soon as sudo
// asks for a password. True when the command ran as root and succeeded.
bool sudoViaTouchID(const QString& sudo, const QString& commandLine);

} // namespace LidGuard
