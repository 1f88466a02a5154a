/*
 * Turns an argument list into a command kind by comparing the whole list with each accepted form.
 */
#include "standins/PmsetCommand.h"

// Order and number of arguments must match exactly: "-g batt" is showBattery, but "batt -g" or "-g
// batt x" falls through to the default, whose kind is invalid. The disable flag has meaning with
// disableSleep alone.
PmsetCommand PmsetCommand::parse(const QStringList& args)
{
    using K = Kind;
    if (args == QStringList{QStringLiteral("-a"), QStringLiteral("disablesleep"), QStringLiteral("1")})
        return {K::disableSleep, true};
    if (args == QStringList{QStringLiteral("-a"), QStringLiteral("disablesleep"), QStringLiteral("0")})
        return {K::disableSleep, false};
    if (args == QStringList{QStringLiteral("-g")})
        return {K::showSettings, false};
    if (args == QStringList{QStringLiteral("-g"), QStringLiteral("batt")})
        return {K::showBattery, false};
    if (args == QStringList{QStringLiteral("-g"), QStringLiteral("assertions")})
        return {K::showAssertions, false};
    if (args == QStringList{QStringLiteral("sleepnow")})
        return {K::sleepNow, false};
    if (args == QStringList{QStringLiteral("displaysleepnow")})
        return {K::displaySleepNow, false};
    return {};
}
