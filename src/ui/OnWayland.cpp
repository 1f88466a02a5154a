/*
 * Compares only the start of the platform name, so "wayland-egl" counts too.
 */
#include "ui/OnWayland.h"

#include <QGuiApplication>

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
