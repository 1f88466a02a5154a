#include "ui/BackgroundDrag.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

bool BackgroundDrag::press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_pressedAt = event->globalPosition();
    event->accept();
    return true;
}

bool BackgroundDrag::move(QWidget& background, QMouseEvent* event)
{
    if (!m_pressedAt)
        return false;
    // The release went elsewhere: this drag is over.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressedAt.reset();
        return false;
    }
    event->accept();
    const QPoint travelled = (event->globalPosition() - *m_pressedAt).toPoint();
    if (travelled.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return true;
    m_pressedAt.reset();
    // The button is still down, so the window manager sees its release, and a Wayland compositor
    // takes the press's serial, which the move asks for.
    if (QWindow* handle = background.window()->windowHandle())
        handle->startSystemMove();
    return true;
}

bool BackgroundDrag::release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt)
        return false;
    m_pressedAt.reset();
    event->accept();
    return true;
}
