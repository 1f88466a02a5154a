/*
 * Splits a root command into the pkexec program and its arguments, and sorts the exit status.
 */
#include "platform/AdminShell.h"

#include "platform/SystemPrograms.h"

namespace AdminShell {

QString program()
{
    return SystemPrograms::pkexec();
}

QStringList arguments(const QString& command)
{
    // The shell parses the command as script text, so quoting paths inside it falls to whoever
    // builds it.
    return {QStringLiteral("--disable-internal-agent"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), command};
}

Outcome outcome(int status)
{
    switch (status) {
    case 0:
        return Outcome::ok;
    case 126:
        return Outcome::cancelled;
    case 127:
        return Outcome::notAuthorized;
    default:
        return Outcome::failed;
    }
}

} // namespace AdminShell
