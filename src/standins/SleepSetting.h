#pragma once

#include "standins/StepResult.h"

#include <QStringList>

#include <functional>
#include <optional>

// The system-wide "disable sleep" setting on Linux: a logind drop-in that ignores the lid switch and
// runtime masks of the sleep targets, all under /run, so nothing of it survives a reboot. Only the
// masks it created itself (listed in the drop-in) are ever removed again.
namespace SleepSetting {

struct Roots {
    QString logindConfDir; // logind's runtime drop-ins
    QString unitDir;       // systemd's runtime units, where a mask is a link to /dev/null

    static Roots system();
    QString dropIn() const;
};

// Makes systemd and logind read their configuration again; the real one goes over the system bus.
using Reload = std::function<StepResult()>;

// The sleep targets that are masked while sleep is disabled.
QStringList sleepTargets();

// true: disabled; false: enabled; nullopt: no systemd runtime folder to tell.
std::optional<bool> read(const Roots& roots);

// Disables (or enables again) system sleep and reloads. A reload that fails after disabling takes
// back what this call wrote, so the setting never reads as disabled when logind did not take it.
StepResult apply(bool disable, const Roots& roots, const Reload& reload);

// The lines of "pmset -g".
QString settingsText(bool disabled);

} // namespace SleepSetting
