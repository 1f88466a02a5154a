#pragma once

#include "model/TestHooks.h"

#include <QString>
#include <QStringList>

#include <functional>

// The outcome of an outside program.
struct CommandResult {
    int status = -1;    // exit status (a killing signal's number); -1 when the program could not be started
    QString stdoutText; // standard output, decoded as UTF-8 (invalid bytes become U+FFFD)
    QString stderrText; // standard error, or why the program could not be started
};

// Runs a program (absolute path, no PATH search) to its end with standard input from /dev/null,
// reading both output streams at once so that a full pipe never stalls it. An empty `env` passes
// this process's environment unchanged; otherwise `env` is merged over it.
CommandResult runCommand(const QString& path, const QStringList& args, const Environment& env = {});

// One /bin/sh word whose value is exactly `word`.
QString shellQuote(const QString& word);

// Runs `block` later on the main thread, also while a modal dialog or a menu is open.
void onMain(std::function<void()> block);
