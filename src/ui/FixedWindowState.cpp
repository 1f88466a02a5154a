#include "ui/FixedWindowState.h"

#include "ui/OnWayland.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates takenStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Gives each top-level window a watcher as it is shown; a window made anew (its flags changed)
// gets one again.
class ShownWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && !FixedWindowState::isWatched(*widget))
            new FixedWindowState(*widget);
        return false;
    }
};

} // namespace

void FixedWindowState::watchApplication()
{
    if (onWayland() && qApp)
        qApp->installEventFilter(new ShownWindows(qApp));
}

bool FixedWindowState::isWatched(const QWidget& window)
{
    const QWindow* native = window.windowHandle();
    return native && native->findChild<FixedWindowState*>(QString(), Qt::FindDirectChildrenOnly);
}

FixedWindowState::FixedWindowState(QWidget& window) : m_window(&window), m_native(window.windowHandle())
{
    Q_ASSERT(m_native);
    setParent(m_native);
    m_native->installEventFilter(this);
    connect(m_native, &QWindow::windowStateChanged, this, &FixedWindowState::stateRequested);
}

bool FixedWindowState::isFixed() const
{
    return m_window && m_window->minimumSize() == m_window->maximumSize();
}

// Our own request (the title bar's button, showMaximized) comes before the compositor's answer:
// the window must be free to take the size that answer brings.
void FixedWindowState::stateRequested(Qt::WindowState state)
{
    if (state == Qt::WindowMaximized && isFixed())
        loosen();
}

bool FixedWindowState::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_native && event->type() == QEvent::WindowStateChange)
        stateApplied();
    return false;
}

// The state the compositor has set, after the window took its size.
void FixedWindowState::stateApplied()
{
    if (!m_native || !isFixed())
        return;
    if (m_native->windowStates() & takenStates) {
        if (m_native->windowStates() & Qt::WindowMaximized)
            loosen();
        m_given = m_native->size();
        QMetaObject::invokeMethod(this, &FixedWindowState::putBack, Qt::QueuedConnection);
    } else if (m_loose) {
        fix();
    }
}

void FixedWindowState::putBack()
{
    if (m_native && m_native->windowStates() & takenStates)
        m_native->setWindowStates(m_native->windowStates() & ~takenStates);
}

void FixedWindowState::loosen()
{
    m_loose = true;
    m_native->setMinimumSize(QSize(0, 0));
    m_native->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void FixedWindowState::fix()
{
    m_loose = false;
    m_given = {};
    m_native->setMinimumSize(m_window->minimumSize());
    m_native->setMaximumSize(m_window->maximumSize());
}
