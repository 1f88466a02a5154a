#include "model/Settings.h"

#include <limits>

DisplayChoice Settings::display() const
{
    if (!preventDisplaySleep)
        return DisplayChoice::off;
    return dimWhenIdle ? DisplayChoice::dim : DisplayChoice::on;
}

void Settings::setDisplay(DisplayChoice choice)
{
    preventDisplaySleep = choice != DisplayChoice::off;
    if (choice != DisplayChoice::off)
        dimWhenIdle = choice == DisplayChoice::dim;
}

bool Settings::takesDimMinutes(qint64 minutes)
{
    return minutes >= 1 && minutes <= std::numeric_limits<int>::max();
}
