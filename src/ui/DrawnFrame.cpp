#include "ui/DrawnFrame.h"

#include "ui/EdgeGrip.h"
#include "ui/OnWayland.h"
#include "ui/ShownWindows.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>
#include <QWindow>

namespace {

// States in which the window fills what the compositor gives it: it is not resized by its edges.
constexpr Qt::WindowStates filling = Qt::WindowMaximized | Qt::WindowFullScreen;

constexpr Qt::WindowFlags unframed =
    Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::X11BypassWindowManagerHint;

} // namespace

void DrawnFrame::watchApplication()
{
    // A desktop set up for windows without title bars keeps them so.
    if (!onWayland() || !qApp || qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        return;
    // Each framed window gets its frame as it is first shown.
    ShownWindows::watch([](QWidget& window) {
        if (DrawnFrame::framed(window) && !DrawnFrame::of(window))
            new DrawnFrame(window);
    });
}

DrawnFrame* DrawnFrame::of(const QWidget& window)
{
    return window.findChild<DrawnFrame*>(QString(), Qt::FindDirectChildrenOnly);
}

bool DrawnFrame::framed(const QWidget& window)
{
    switch (window.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return !(window.windowFlags() & unframed);
    default:
        return false;
    }
}

// Sent as the window is shown, before its native window is: the frame is in place for its first
// frame, and the window's own show handling (a box sizing itself) already counts the margins.
DrawnFrame::DrawnFrame(QWidget& window) : QObject(&window), m_window(&window), m_bar(new TitleBar(window))
{
    const bool resizable = TitleBar::resizable(window);
    const int edge = resizable ? EdgeGrip::thickness : 0;
    const QMargins added(edge, TitleBar::barHeight, edge, edge);
    // A size set by hand for the content grows by the frame; a layout that fixes the size counts
    // the margins itself.
    QLayout* layout = window.layout();
    const bool layoutFixes = layout && layout->sizeConstraint() == QLayout::SetFixedSize;
    const bool fixedByHand = !layoutFixes && window.minimumSize() == window.maximumSize();
    window.setContentsMargins(window.contentsMargins() + added);
    if (fixedByHand)
        window.setFixedSize(window.minimumSize().grownBy(added));
    if (resizable) {
        for (const Qt::Edges edges : {Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge), Qt::Edges(Qt::LeftEdge),
                                      Qt::Edges(Qt::RightEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                                      Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
            m_grips << new EdgeGrip(window, edges);
    }
    if (layout)
        layout->activate();
    window.installEventFilter(this);
    takeOverNative();
    place();
}

// Qt draws no title bar of its own on a window without a frame; the native window is made anew
// when the widget's flags change, and each is told again.
void DrawnFrame::takeOverNative()
{
    QWindow* native = m_window ? m_window->windowHandle() : nullptr;
    if (native && !(native->flags() & Qt::FramelessWindowHint))
        native->setFlags(native->flags() | Qt::FramelessWindowHint);
}

bool DrawnFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        takeOverNative();
        place();
        break;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        place();
        break;
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
        m_bar->update();
        break;
    default:
        break;
    }
    return false;
}

// The bar along the top, over whatever the window holds; the edges over the bar's ends, and only
// while the window can be resized by hand.
void DrawnFrame::place()
{
    if (!m_window)
        return;
    const QSize size = m_window->size();
    m_bar->setGeometry(0, 0, size.width(), TitleBar::barHeight);
    m_bar->raise();
    m_bar->show();
    m_bar->update();
    const bool grips = TitleBar::resizable(*m_window) && !(m_window->windowState() & filling);
    for (EdgeGrip* grip : std::as_const(m_grips)) {
        grip->setGeometry(grip->place(size));
        grip->setVisible(grips);
        grip->raise();
    }
}
