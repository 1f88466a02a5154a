#pragma once

#include <QStringList>

// The command lines the application and its watchdog give the sleep-setting program; nothing else.
struct PmsetCommand {
    enum class Kind { invalid, disableSleep, showSettings, showBattery, showAssertions, sleepNow, displaySleepNow };

    Kind kind = Kind::invalid;
    bool disable = false; // with disableSleep: "1" disables system sleep, "0" enables it again

    static PmsetCommand parse(const QStringList& args);
};
