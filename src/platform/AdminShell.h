#pragma once

#include <QString>
#include <QStringList>

// The administrator route on Linux: polkit's pkexec runs /bin/sh as root after the system's own
// authentication dialog. The command line travels as one argument of the shell, never inside other
// script text. The caller runs the program and reads its exit status here.
namespace AdminShell {

enum class Outcome { ok, cancelled, notAuthorized, failed };

QString program();
// The arguments after the program. The internal text agent stays off: the application has no
// terminal on which a password prompt could be seen.
QStringList arguments(const QString& command);
// 0 is the command's success; 126 means the dialog was dismissed and 127 that authorisation was
// refused or impossible (no agent); any other status is the command's own failure.
Outcome outcome(int status);

} // namespace AdminShell
