/*
 * Turns a widget's show and hide events into alternating start and stop calls; m_watching drops
 * repeats.
 */
#include "ui/ShownWatch.h"

#include <QEvent>
#include <QWidget>

ShownWatch::ShownWatch(QWidget& widget, std::function<void()> start, std::function<void()> stop)
    : m_start(std::move(start)), m_stop(std::move(stop))
{
    widget.installEventFilter(this);
    // A widget already on show may send no further Show event.
    if (widget.isVisible())
        setWatching(true);
}

ShownWatch::~ShownWatch()
{
    // Calls stop only if still watching, so whatever it uses must still exist.
    setWatching(false);
}

bool ShownWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        setWatching(true);
    else if (event->type() == QEvent::Hide)
        setWatching(false);
    return QObject::eventFilter(watched, event);
}

void ShownWatch::setWatching(bool on)
{
    if (on == m_watching)
        return;
    // Set before the callback, so a nested show or hide sees the new state.
    m_watching = on;
    if (on)
        m_start();
    else
        m_stop();
}
