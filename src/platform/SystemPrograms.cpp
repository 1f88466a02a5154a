/*
 * Builds the program paths, most of them through chosen(), which swaps in the sandbox folder while
 * one is set. ioreg() and coverstaySource() do not ask it and keep their application folder paths.
 */
#include "platform/SystemPrograms.h"

#include "platform/AppBundle.h"

namespace {

QString& sandbox()
{
    static QString dir;
    return dir;
}

// The real path, or its name inside the test sandbox.
QString chosen(const QString& real, const QString& name)
{
    // With the sandbox "/tmp/t", pkexec() gives "/tmp/t/pkexec".
    return sandbox().isEmpty() ? real : sandbox() + QLatin1Char('/') + name;
}

} // namespace

namespace SystemPrograms {

QString pmset()
{
    return chosen(AppBundle::executablesPath() + QStringLiteral("/pmset"), QStringLiteral("pmset"));
}

QString ioreg()
{
    return AppBundle::executablesPath() + QStringLiteral("/ioreg");
}

QString coverstaySource()
{
    return AppBundle::executablesPath() + QStringLiteral("/coverstay");
}

QString pkexec()
{
    return chosen(QStringLiteral("/usr/bin/pkexec"), QStringLiteral("pkexec"));
}

QString sudo()
{
    return chosen(QStringLiteral("/usr/bin/sudo"), QStringLiteral("sudo"));
}

QString sudoPamFile()
{
    // The sandbox name is flat, so a test needs no pam.d subfolder.
    return chosen(QStringLiteral("/etc/pam.d/sudo"), QStringLiteral("pam.d-sudo"));
}

void setSandboxForTesting(const QString& dir)
{
    sandbox() = dir;
}

} // namespace SystemPrograms
