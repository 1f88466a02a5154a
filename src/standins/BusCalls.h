#pragma once

#include "standins/Inhibitor.h"
#include "standins/StepResult.h"

#include <QDBusConnection>

#include <optional>

// The D-Bus calls of the stand-in programs. Each takes its bus, so tests hand in a private one.
namespace BusCalls {

// logind: suspend now, without asking the user for rights.
StepResult suspend(const QDBusConnection& system);

struct InhibitorList {
    QList<Inhibitor> locks;
    StepResult result;
};
InhibitorList listInhibitors(const QDBusConnection& system);

// systemd reads its units again (the masks take effect) and logind its drop-ins (on SIGHUP).
StepResult reloadLogind(const QDBusConnection& system);

// UPower's lid: nullopt when it reports no lid or does not answer.
std::optional<bool> upowerLidClosed(const QDBusConnection& system);
// logind's LidClosed. Only "closed" is an answer: logind says "open" for a machine without a lid too.
std::optional<bool> logindLidClosed(const QDBusConnection& system);

// The desktop's screen saver on the session bus, which blanks the display.
StepResult activateScreenSaver(const QDBusConnection& session);

} // namespace BusCalls
