/*
 * Hands out one service for the process: the replacement while one is set, otherwise a
 * logind-backed one built on first use and never deleted.
 */
#include "platform/PowerAssertionService.h"

#include "platform/LogindPowerAssertions.h"

namespace {

PowerAssertionService* replacement = nullptr;

} // namespace

PowerAssertionService& PowerAssertionService::shared()
{
    if (replacement)
        return *replacement;
    static LogindPowerAssertions* const service = new LogindPowerAssertions();
    return *service;
}

void PowerAssertionService::setShared(PowerAssertionService* service)
{
    replacement = service;
}
