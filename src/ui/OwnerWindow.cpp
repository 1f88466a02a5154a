#include "ui/OwnerWindow.h"

#include "ui/PopupSpan.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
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

// The windows the user worked in, the latest first, as the desktop gave them the focus. A click on
// a window's menu bar opens the menu before Qt takes that window as the active one (Qt's active
// window waits while a popup is open); the menu, which has the focus then, stands for its window.
class RecentWindows : public QObject {
public:
    explicit RecentWindows(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) { note(widgetOf(focus)); });
        note(QApplication::activeWindow());
    }

    QWidget* latest() const
    {
        for (const QPointer<QWidget>& window : m_windows) {
            if (canOwn(window))
                return window;
        }
        return nullptr;
    }

private:
    void note(QWidget* window)
    {
        window = worked(window);
        if (!window || (!m_windows.isEmpty() && m_windows.constFirst() == window))
            return;
        m_windows.removeIf([window](const QPointer<QWidget>& w) { return !w || w == window; });
        m_windows.prepend(window);
        if (m_windows.size() > remembered)
            m_windows.resize(remembered);
    }

    QList<QPointer<QWidget>> m_windows;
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

// Sets the transient parent as the window is shown: its native window exists by then and its
// surface does not yet.
class TransientFor : public QObject {
public:
    TransientFor(QWidget& window, std::function<QWidget*()> owner) : QObject(&window), m_owner(std::move(owner))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            attach(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    void attach(QWidget& window) const
    {
        QWidget* owner = m_owner ? m_owner() : nullptr;
        if (!owner || !canOwn(owner->window()) || owner->window() == &window)
            return;
        QWindow* native = window.windowHandle();
        QWindow* ownerNative = owner->window()->windowHandle();
        if (native && ownerNative)
            native->setTransientParent(ownerNative);
    }

    std::function<QWidget*()> m_owner;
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
    return canOwn(active) ? active : nullptr;
}

void keepTransientFor(QWidget& window, std::function<QWidget*()> owner)
{
    new TransientFor(window, std::move(owner));
}

} // namespace OwnerWindow
