#pragma once

#include <QString>

// The power sources as "pmset -g batt" prints them, read from <sysRoot>/class/power_supply.
namespace PowerSupplies {

// "Now drawing from 'AC Power'" (or 'Battery Power'), then, when the machine has a battery, one line
// whose first "N%" is the whole percentage of all its batteries together.
QString batteryText(const QString& sysRoot);

} // namespace PowerSupplies
