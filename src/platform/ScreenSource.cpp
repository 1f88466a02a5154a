/*
 * Tells built-in panels by connector prefix ("eDP-1" matches, "DP-1" does not) and holds the
 * shared source. The default source is created on first use and never deleted, so no destructor
 * runs at exit.
 */
#include "platform/ScreenSource.h"

#include "platform/QtScreenSource.h"

namespace {

ScreenSource* replacement = nullptr;

} // namespace

bool ScreenSource::isBuiltIn(const QString& connector)
{
    for (const char* prefix : {"eDP", "LVDS", "DSI"}) {
        if (connector.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

ScreenSource& ScreenSource::shared()
{
    if (replacement)
        return *replacement;
    static ScreenSource* const source = new QtScreenSource();
    return *source;
}

void ScreenSource::setShared(ScreenSource* source)
{
    replacement = source;
}
