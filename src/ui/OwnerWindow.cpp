#include "ui/OwnerWindow.h"

#include "ui/OnWayland.h"
#include "ui/PopupSpan.h"
#include "ui/ShownWindows.h"
#include "ui/WindowFront.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr qsizetype remembered = 8;

// A popup closes on the next click, and Wayland gives it no surface that a window can hang on.
bool canOwn(const QWidget* window)
{
    return window && window->isWindow() && window->isVisible() && !window->isMinimized() &&
           !PopupSpan::isPopup(*window);
}

// A menu or popover stands for the window it opened from.
QWidget* worked(QWidget* window)
{
    return window && PopupSpan::isPopup(*window) ? PopupSpan::owner(*window) : window;
}

QWidget* widgetOf(const QWindow* native)
{
    if (!native)
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowHandle() == native)
            return window;
    }
    return nullptr;
}

// Keeps the latest `window` first in `windows`, which holds no more than a few.
void putFirst(QList<QPointer<QWidget>>& windows, QWidget* window)
{
    if (!window || (!windows.isEmpty() && windows.constFirst() == window))
        return;
    windows.removeIf([window](const QPointer<QWidget>& w) { return !w || w == window; });
    windows.prepend(window);
    if (windows.size() > remembered)
        windows.resize(remembered);
}

QWidget* firstThatCanOwn(const QList<QPointer<QWidget>>& windows)
{
    for (const QPointer<QWidget>& window : windows) {
        if (canOwn(window))
            return window;
    }
    return nullptr;
}

// The windows the user worked in, the latest first, as the desktop gave them the focus. A click on
// a window's menu bar opens the menu before Qt takes that window as the active one (Qt's active
// window waits while a popup is open); the menu, which has the focus then, stands for its window.
// Also the windows as they were shown, the latest first: at launch a box may come before the
// desktop has given the window on screen the focus. The boxes themselves are left out there, since
// each is shown before it asks for its owner.
class RecentWindows : public QObject {
public:
    explicit RecentWindows(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) { note(widgetOf(focus)); });
        note(QApplication::activeWindow());
        ShownWindows::watch([self = QPointer<RecentWindows>(this)](QWidget& window) {
            if (self && !PopupSpan::isPopup(window) && window.windowModality() != Qt::ApplicationModal)
                putFirst(self->m_shown, &window);
        });
    }

    QWidget* latest() const { return firstThatCanOwn(m_worked); }
    QWidget* latestShown() const { return firstThatCanOwn(m_shown); }

private:
    void note(QWidget* window) { putFirst(m_worked, worked(window)); }

    QList<QPointer<QWidget>> m_worked;
    QList<QPointer<QWidget>> m_shown;
};

RecentWindows* recentWindows()
{
    if (!qApp)
        return nullptr;
    for (QObject* child : qApp->children()) {
        if (auto* recent = dynamic_cast<RecentWindows*>(child))
            return recent;
    }
    return nullptr;
}

bool isTransientOf(const QWindow* window, const QWindow* ancestor)
{
    for (const QWindow* w = window; w; w = w->transientParent()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// Sets the transient parent as the window is shown: its native window exists by then and its
// surface does not yet.
//
// A box blocks every window of the application, and the desktop keeps it above only the one it is
// the child of. On Wayland a click on another of them raises that window over the box, where the
// window takes no click and hides the box; a client cannot raise a window there (weston has no
// request for it). So as the compositor activates that window, the box is made again as its child,
// which the compositor puts above it. On X11 the click raises no window that a box blocks.
class TransientFor : public QObject {
public:
    TransientFor(QWidget& window, std::function<QWidget*()> owner) : QObject(&window), m_owner(std::move(owner))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent())
            return ownEvent(event->type());
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType())
            activated(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    QWidget& window() const { return *static_cast<QWidget*>(parent()); }

    bool ownEvent(QEvent::Type type)
    {
        if (type == QEvent::Show) {
            attach(m_comingTo ? m_comingTo.data() : (m_owner ? m_owner() : nullptr));
            m_comingTo = nullptr;
            if (onWayland())
                qApp->installEventFilter(this);
        } else if (type == QEvent::Hide) {
            qApp->removeEventFilter(this);
        }
        return false;
    }

    void attach(QWidget* owner) const
    {
        if (!owner || !canOwn(owner->window()) || owner->window() == &window())
            return;
        QWindow* native = window().windowHandle();
        QWindow* ownerNative = owner->window()->windowHandle();
        if (native && ownerNative)
            native->setTransientParent(ownerNative);
    }

    // Whether this window, shown, blocks `other`: it is the modal window on top and `other` is none
    // of its own.
    bool blocks(QWidget& other) const
    {
        QWidget& self = window();
        const QWindow* native = self.windowHandle();
        return self.isVisible() && self.windowModality() == Qt::ApplicationModal &&
               QApplication::activeModalWidget() == &self && native && other.isWindow() && &other != &self &&
               canOwn(&other) && other.windowHandle() && !isTransientOf(other.windowHandle(), native);
    }

    void activated(QWidget& other)
    {
        if (!blocks(other) || window().windowHandle()->transientParent() == other.windowHandle())
            return;
        m_comingTo = &other;
        // After the activation has been handled; once for several.
        QTimer::singleShot(0, this, [this] { comeAbove(); });
    }

    void comeAbove()
    {
        if (!m_comingTo || !blocks(*m_comingTo))
            return;
        mapAnew(window());
    }

    std::function<QWidget*()> m_owner;
    // The blocked window that the box comes above at its next show.
    QPointer<QWidget> m_comingTo;
};

} // namespace

namespace OwnerWindow {

void watchApplication()
{
    if (qApp && !recentWindows())
        new RecentWindows(qApp);
}

QWidget* current()
{
    if (const RecentWindows* recent = recentWindows()) {
        if (QWidget* window = recent->latest())
            return window;
    }
    QWidget* active = QApplication::activeWindow();
    if (canOwn(active))
        return active;
    const RecentWindows* recent = recentWindows();
    return recent ? recent->latestShown() : nullptr;
}

void keepTransientFor(QWidget& window, std::function<QWidget*()> owner)
{
    new TransientFor(window, std::move(owner));
}

} // namespace OwnerWindow
