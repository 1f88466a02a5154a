#include "shell/FrameOrigin.h"

#include "ui/OnWayland.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMoveEvent>

FrameOrigin::FrameOrigin(QWidget& window, std::function<void()> framed)
    : QObject(&window), m_window(&window), m_framed(std::move(framed))
{
    window.installEventFilter(this);
    watchHandle();
}

// The native window is made as the widget is first shown, and made again when the widget is.
void FrameOrigin::watchHandle()
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool FrameOrigin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WinIdChange)
            watchHandle();
        return false;
    }
    if (watched != m_handle)
        return false;
    if (event->type() == QEvent::Show)
        mapping();
    else if (event->type() == QEvent::Expose && m_handle->isExposed())
        exposed();
    return false;
}

// Sent just before the native window is mapped, after the widget's own show handling, which may
// have resized it. A window framed before keeps the frame Qt knows; one nobody placed is left to
// the window manager.
void FrameOrigin::mapping()
{
    if (!m_window || m_window->frameGeometry() != m_window->geometry())
        return;
    m_pending = true;
    m_asked.reset();
    if (!m_window->testAttribute(Qt::WA_Moved) || onWayland())
        return;
    m_asked = m_window->pos();
    m_handle->setFramePosition(*m_asked);
}

// The widget learns its place and its frame from the native window as that handles a move; the
// window manager's answers may still be on their way, and a frame that came without a move would
// stay unknown to it.
void FrameOrigin::catchUp()
{
    const QPoint at = m_handle->position();
    QMoveEvent move(at, at);
    QCoreApplication::sendEvent(m_handle, &move);
}

// Exposed once mapped, and by then framed by a window manager that frames windows. A window manager
// that took the position for the content's (a geometry change after the window's creation makes Qt
// ask so) is asked again, now that the frame is known.
void FrameOrigin::exposed()
{
    if (!m_pending || !m_window)
        return;
    catchUp();
    if (m_asked && m_window->frameGeometry().topLeft() != *m_asked)
        m_window->move(*m_asked);
    m_pending = false;
    m_asked.reset();
    if (m_framed)
        m_framed();
}
