#include "ui/FixedWindowState.h"

#include "ui/OnWayland.h"
#include "ui/ShownWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds answerWait{2000};

} // namespace

void FixedWindowState::watchApplication()
{
    if (!onWayland())
        return;
    // A window made anew (its flags changed) gets a watcher again.
    ShownWindows::watch([](QWidget& window) {
        const Qt::WindowType type = window.windowType();
        if (type != Qt::Popup && type != Qt::ToolTip && !FixedWindowState::isWatched(window))
            new FixedWindowState(window);
    });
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
    return m_window && (m_loose || m_window->minimumSize() == m_window->maximumSize());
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

// A widget's move or resize is held to its own size rules and pushed to the native window, and a
// layout of a fixed size sets those rules and the size again as the content changes: either would
// set a maximized window back to its size for the next frame. So all of them are lifted.
void FixedWindowState::loosen()
{
    if (!m_window || m_loose)
        return;
    m_loose = true;
    m_minimum = m_window->minimumSize();
    m_maximum = m_window->maximumSize();
    m_layout = m_window->layout();
    if (m_layout) {
        m_constraint = m_layout->sizeConstraint();
        m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    }
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_native->setMinimumSize(QSize(0, 0));
    m_native->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// The layout gives the size of the content as it is now, which may have changed meanwhile.
void FixedWindowState::fix()
{
    if (!m_window || !m_loose)
        return;
    m_loose = false;
    m_window->setMinimumSize(m_minimum);
    m_window->setMaximumSize(m_maximum);
    if (m_layout) {
        m_layout->setSizeConstraint(m_constraint);
        m_layout->activate();
    }
    m_native->setMinimumSize(m_window->minimumSize());
    m_native->setMaximumSize(m_window->maximumSize());
}
