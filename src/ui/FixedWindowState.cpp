#include "ui/FixedWindowState.h"

#include "ui/OnWayland.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds answerWait{2000};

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
    m_answerWait.setSingleShot(true);
    m_answerWait.setInterval(answerWait);
    connect(&m_answerWait, &QTimer::timeout, this, &FixedWindowState::waitedLong);
}

bool FixedWindowState::isFixed() const
{
    return m_window && m_window->minimumSize() == m_window->maximumSize();
}

// Our own request (the title bar's button, showMaximized) comes before the compositor's answer:
// the window must be free to take the size that answer brings.
void FixedWindowState::stateRequested(Qt::WindowState state)
{
    if (isFixed())
        take(m_steps.requested(state));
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
    if (m_native && isFixed())
        take(m_steps.applied(m_native->windowStates()));
}

void FixedWindowState::waitedLong()
{
    if (m_native && isFixed())
        take(m_steps.waitedLong());
}

void FixedWindowState::take(FixedStateSteps::Step step)
{
    switch (step) {
    case FixedStateSteps::Step::keep:
        return;
    case FixedStateSteps::Step::loosen:
        loosen();
        // A compositor that grants nothing answers within a few frames; the window is not left
        // free to be resized by hand.
        m_answerWait.start();
        return;
    case FixedStateSteps::Step::putBack:
        if (!m_loose)
            loosen();
        QMetaObject::invokeMethod(this, &FixedWindowState::putBack, Qt::QueuedConnection);
        return;
    case FixedStateSteps::Step::fix:
        fix();
        return;
    }
}

void FixedWindowState::putBack()
{
    if (m_native && m_native->windowStates() & FixedStateSteps::taken)
        m_native->setWindowStates(m_native->windowStates() & ~FixedStateSteps::taken);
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
    m_native->setMinimumSize(m_window->minimumSize());
    m_native->setMaximumSize(m_window->maximumSize());
}
