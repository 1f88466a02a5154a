#pragma once

#include <QString>

// Where the outside programs and the root-side files live on Linux. One table, so that a path
// that runs as root is decided in one place.
namespace SystemPrograms {

// The sleep-setting program (our stand-in), as the user's side of the application runs it.
QString pmset();
// The light-state program (our stand-in).
QString ioreg();
// The boot-time restore program shipped in the application folder.
QString coverstaySource();

// Root-owned copies: whatever runs as root runs from here, never from the application folder.
inline constexpr const char* rootDir = "/var/lib/tavrel";
inline constexpr const char* rootPmset = "/var/lib/tavrel/pmset";
inline constexpr const char* rootIoreg = "/var/lib/tavrel/ioreg";
inline constexpr const char* coverstayDaemon = "/var/lib/tavrel/jp.hedmarsk.tavrel.sleep-reset.plist";
inline constexpr const char* coverstayHelper = "/var/lib/tavrel/jp.hedmarsk.tavrel.sleep-reset";
inline constexpr const char* coverstayUnit = "/etc/systemd/system/jp.hedmarsk.tavrel.sleep-reset.service";
// The unit's wants link, which enables it for the next boot.
inline constexpr const char* coverstayUnitLink =
    "/etc/systemd/system/multi-user.target.wants/jp.hedmarsk.tavrel.sleep-reset.service";

// The administrator route: polkit's pkexec runs a program as root after the system's own prompt.
QString pkexec();
// sudo, and the PAM file that Debian's sudo reads (the fingerprint line goes there).
QString sudo();
QString sudoPamFile();

// Tests point the sleep-setting program, pkexec, sudo and the PAM file into a folder of their own, so that a test that
// forgets a test switch finds nothing to run instead of the machine's real sleep or PAM settings.
void setSandboxForTesting(const QString& dir); // empty: the real paths again

} // namespace SystemPrograms
