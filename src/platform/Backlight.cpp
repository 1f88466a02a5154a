/*
 * Hands out the backlight that callers share: the replacement while one is set, else a sysfs
 * reader built on first use and never deleted.
 */
#include "platform/Backlight.h"

#include "platform/SysfsBacklight.h"

namespace {

Backlight* replacement = nullptr;

} // namespace

Backlight& Backlight::shared()
{
    if (replacement)
        return *replacement;
    static SysfsBacklight* const backlight = new SysfsBacklight();
    return *backlight;
}

void Backlight::setShared(Backlight* backlight)
{
    replacement = backlight;
}
