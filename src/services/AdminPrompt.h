#pragma once

#include "services/AdminResult.h"
#include "services/CommandRunner.h"

#include <QString>

// Runs a /bin/sh command line as root after the system's password prompt (blocking until the user
// has answered and the command has ended). The test mode's route with the user's own rights is the
// caller's choice, not this one's.
namespace AdminPrompt {

// `prompt` says why the rights are asked for. polkit's dialog cannot take a text from its caller and
// shows its own message for /bin/sh, so the prompt is not shown.
AdminResult run(const QString& command, const QString& prompt);

// The administrator program's result as an outcome: 126 (dialog dismissed) is cancelled; a refusal
// and the command's own failure carry the trimmed standard error.
AdminResult resultOf(const CommandResult& result);

} // namespace AdminPrompt
