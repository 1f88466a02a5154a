/*
 * Folds two stored flags into one three-way display choice and back; the sleep flag is asked
 * before the dim flag.
 */
#include "model/Settings.h"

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
