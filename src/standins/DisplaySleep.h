#pragma once

#include "standins/StepResult.h"

#include <QDBusConnection>
#include <QProcessEnvironment>

// Turns the display off now: DPMS through xset on an X display, else the desktop's screen saver
// (Wayland sessions and sessions without xset).
namespace DisplaySleep {

StepResult now(const QProcessEnvironment& env, const QDBusConnection& session);

} // namespace DisplaySleep
