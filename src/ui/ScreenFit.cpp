#include "ui/ScreenFit.h"

#include "model/Snapshot.h"
#include "ui/ScreenRoom.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

ScreenFit::ScreenFit(QWidget& window, Area area) : QObject(&window), m_window(&window), m_area(std::move(area))
{
    window.installEventFilter(this);
}

QRect ScreenFit::area() const
{
    if (!m_window)
        return {};
    if (m_area)
        return m_area(*m_window);
    const QScreen* screen = m_window->isVisible() ? m_window->screen() : QGuiApplication::primaryScreen();
    return screen ? ScreenRoom::of(*screen) : QRect();
}

QMargins ScreenFit::frame() const
{
    if (!m_window)
        return {};
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    const QMargins known(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // Before the window manager has framed it, the frame is the window itself.
    if (known.top() > 0 || m_window->windowFlags() & Qt::FramelessWindowHint)
        return known;
    return {0, assumedTitleBar, 0, 0};
}

int ScreenFit::room() const
{
    const QMargins m = frame();
    return std::max(area().height() - m.top() - m.bottom(), 0);
}

// Unframed, a window's position is where the window manager will put its frame's corner.
QRect ScreenFit::frameRect() const
{
    if (m_window->frameGeometry() != m_window->geometry())
        return m_window->frameGeometry();
    const QMargins m = frame();
    return {m_window->pos(), m_window->size().grownBy(m)};
}

// The snapshot mode keeps its windows off every screen.
void ScreenFit::fit()
{
    const QRect vf = area();
    if (!m_window || vf.isEmpty() || Snapshot::isRequested())
        return;
    const QRect f = frameRect();
    int x = std::min(f.x(), vf.x() + vf.width() - f.width());
    int y = std::min(f.y(), vf.y() + vf.height() - f.height());
    x = std::max(x, vf.x());
    y = std::max(y, vf.y());
    // A window's position is its frame's corner.
    if (QPoint(x, y) != f.topLeft())
        m_window->move(x, y);
}

void ScreenFit::centre()
{
    const QRect vf = area();
    if (!m_window || vf.isEmpty() || Snapshot::isRequested())
        return;
    QRect f = frameRect();
    f.moveCenter(vf.center());
    m_window->move(f.topLeft());
    fit();
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        m_framePending = m_window->frameGeometry() == m_window->geometry();
        fit();
        break;
    case QEvent::Move:
        // The window manager's frame shows up as the window is framed: only then is the title bar
        // known.
        if (m_framePending && m_window->isVisible() && m_window->frameGeometry() != m_window->geometry()) {
            m_framePending = false;
            fit();
        }
        break;
    case QEvent::Resize:
        if (m_window->isVisible())
            fit();
        break;
    default:
        break;
    }
    return false;
}
