#pragma once

#include <QString>

// The shell scripts of the lid-closed mode: the launcher that the administrator step runs and the
// root watchdog it leaves behind, detached.
namespace LidGuardScripts {

// Where the watchdog finds its programs and writes the boot-time unit. A source, when set, is copied
// to its program path by root before the program runs there, so that root never runs a file the
// user can change; in the test mode the sources are empty and the programs run where they are.
struct RootSide {
    QString pmset;
    QString pmsetSource;
    QString ioreg;
    QString ioregSource;
    QString unit; // the systemd unit beside the property list
};

// Run by `/bin/sh -c` as "sh" with seven positional parameters: pid, low-battery level, release
// marker, property list, helper, helper source and the watchdog script.
QString launcher();
// The watchdog with its placeholders (__PMSET__, __LABEL__, __IOREG__, __UNIT__, __PMSETSRC__,
// __IOREGSRC__, __OWNER__, __ROOTCOPY__) still in it.
QString watchdogTemplate();
// The watchdog ready to run: every placeholder but the label filled with a shell-quoted value.
QString watchdog(const RootSide& side);
// The link that enables `unit` for the next boot.
QString wantsLink(const QString& unit);
// A command line that installs `source` as the root-owned program `target`: only a regular file of
// this user (or of root), never through a link, written 0755 through a temporary file and a rename.
QString rootCopyCommand(const QString& source, const QString& target);

} // namespace LidGuardScripts
