/*
 * Asks the X server for the time since the last input, over one connection opened at the first
 * question and closed by the destructor. open() stands before every query and remembers its
 * result.
 */
#include "platform/X11IdleSource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

Display* asDisplay(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

X11IdleSource::X11IdleSource(QByteArray displayName) : m_displayName(std::move(displayName)) {}

X11IdleSource::~X11IdleSource()
{
    if (m_display)
        XCloseDisplay(asDisplay(m_display));
}

bool X11IdleSource::available()
{
    return open();
}

bool X11IdleSource::open()
{
    // A failed first try is final for this object; later calls do not connect again.
    if (m_tried)
        return m_usable;
    m_tried = true;
    m_display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!m_display)
        return false;
    int eventBase = 0;
    int errorBase = 0;
    m_usable = XScreenSaverQueryExtension(asDisplay(m_display), &eventBase, &errorBase);
    return m_usable;
}

std::optional<double> X11IdleSource::seconds()
{
    if (!open())
        return std::nullopt;
    XScreenSaverInfo info{};
    if (!XScreenSaverQueryInfo(asDisplay(m_display), DefaultRootWindow(asDisplay(m_display)), &info))
        return std::nullopt;
    // The server counts in milliseconds: 1500 becomes 1.5.
    return static_cast<double>(info.idle) / 1000.0;
}
