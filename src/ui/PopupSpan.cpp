#include "ui/PopupSpan.h"

#include "ui/OnWayland.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

int slid(int at, int length, int start, int end)
{
    return std::max(start, std::min(at, end - length));
}

QRect globalRect(const QWidget& widget)
{
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

// The first row below a rectangle.
int end(const QRect& rect)
{
    return rect.top() + rect.height();
}

} // namespace

int PopupSpan::inside(int x, int width, const QRect& span)
{
    return slid(x, width, span.left(), span.left() + span.width());
}

int PopupSpan::insideHeight(int y, int height, const QRect& span)
{
    return slid(y, height, span.top(), end(span));
}

int PopupSpan::belowOrAbove(int top, int bottom, int height, int gap, const QRect& span)
{
    if (bottom + gap + height <= end(span))
        return bottom + gap;
    if (top - gap - height >= span.top())
        return top - gap - height;
    return span.top();
}

int PopupSpan::beside(int left, int right, int width, const QRect& span)
{
    if (right + width <= span.left() + span.width())
        return right;
    if (left - width >= span.left())
        return left - width;
    return inside(right, width, span);
}

bool PopupSpan::isPopup(const QWidget& widget)
{
    return widget.windowType() == Qt::Popup || widget.windowType() == Qt::ToolTip;
}

QWidget* PopupSpan::owner(const QWidget& popup)
{
    QWidget* parent = popup.parentWidget();
    QWidget* window = parent ? parent->window() : nullptr;
    while (window && isPopup(*window)) {
        parent = window->parentWidget();
        window = parent ? parent->window() : nullptr;
    }
    return window;
}

QRect PopupSpan::bounds(const QWidget& control)
{
    if (!onWayland()) {
        const QScreen* screen = control.screen();
        return screen ? screen->availableGeometry() : QRect();
    }
    const QWidget* window = control.window();
    if (isPopup(*window) && owner(*window))
        window = owner(*window);
    return window->geometry();
}

void PopupSpan::watchApplication()
{
    if (qApp)
        qApp->installEventFilter(new PopupSpan(onWayland() ? Span::window : Span::screen, qApp));
}

bool PopupSpan::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::ToolTip:
        // A tip asked inside a popover may reach past it, not past the window under it.
        m_tipWindow = isPopup(*widget->window()) ? owner(*widget->window()) : widget->window();
        m_tipAt = static_cast<QHelpEvent*>(event)->globalPos();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        noteInput(*widget, *event);
        break;
    case QEvent::Show:
    case QEvent::Move:
        if (widget->isWindow() && isPopup(*widget))
            keepInside(*widget);
        break;
    default:
        break;
    }
    return false;
}

// Seen before the control acts on it, so a menu that the control opens finds it here.
void PopupSpan::noteInput(QWidget& widget, QEvent& event)
{
    m_reached = &widget;
    if (event.type() == QEvent::ContextMenu)
        m_contextAt = static_cast<QContextMenuEvent&>(event).globalPos();
    else
        m_contextAt.reset();
}

void PopupSpan::keepInside(QWidget& popup)
{
    const std::optional<QRect> span = spanOf(popup);
    if (!span)
        return;
    // Qt keeps a popup on the screen from left to right.
    const int x = m_span == Span::screen ? popup.x() : inside(popup.x(), popup.width(), *span);
    QPoint place(x, placedY(popup, *span));
    // Slid inside the span, a submenu would lie over its own item.
    if (const std::optional<QRect> item = submenuItem(popup))
        place = {beside(item->left(), item->left() + item->width(), popup.width(), *span),
                 insideHeight(popup.y(), popup.height(), *span)};
    if (place != popup.pos())
        popup.move(place);
}

std::optional<QRect> PopupSpan::spanOf(const QWidget& popup) const
{
    if (m_span == Span::screen) {
        if (!opensFromControl(popup))
            return std::nullopt;
        const QScreen* screen = QGuiApplication::screenAt(popup.geometry().center());
        if (!screen)
            screen = popup.screen();
        return screen ? std::optional(screen->availableGeometry()) : std::nullopt;
    }
    const QWidget* window = owner(popup);
    if (!window && popup.windowType() == Qt::ToolTip)
        window = m_tipWindow;
    if (!window)
        return std::nullopt;
    return window->geometry();
}

// On the screen Qt places tips, pickers' lists, submenus and the menus of the menu bar and of a
// context as they should be, and a popover places itself: only a menu from a control is left.
bool PopupSpan::opensFromControl(const QWidget& popup) const
{
    const auto* menu = qobject_cast<const QMenu*>(&popup);
    if (!menu || m_contextAt || submenuItem(popup))
        return false;
    const QWidget* parent = menu->parentWidget();
    return !qobject_cast<const QMenu*>(parent) && !qobject_cast<const QMenuBar*>(parent) &&
           !qobject_cast<const QMenuBar*>(m_reached.data());
}

// Qt placed the popup below or above its anchor by the screen, which on Wayland is not where the
// window is, and on the screen maybe over it: the side is chosen again by the span, keeping Qt's
// distance from the anchor.
int PopupSpan::placedY(const QWidget& popup, const QRect& span) const
{
    const QRect placed = popup.geometry();
    const std::optional<Anchor> anchor = anchorOf(popup, span);
    if (!anchor)
        return m_span == Span::screen ? placed.y() : insideHeight(placed.y(), placed.height(), span);
    const QRect& a = anchor->rect;
    int gap = 0;
    if (placed.top() >= end(a))
        gap = placed.top() - end(a);
    else if (end(placed) <= a.top())
        gap = a.top() - end(placed);
    else if (!anchor->flipsOver)
        // Put over its control on purpose (a picker's list over the current choice).
        return insideHeight(placed.y(), placed.height(), span);
    return belowOrAbove(a.top(), end(a), placed.height(), gap, span);
}

std::optional<PopupSpan::Anchor> PopupSpan::anchorOf(const QWidget& popup, const QRect& span) const
{
    if (const auto* menu = qobject_cast<const QMenu*>(&popup))
        return menuAnchor(*menu, span);
    if (popup.windowType() == Qt::ToolTip)
        return m_tipAt ? std::optional(Anchor{QRect(*m_tipAt, QSize(0, 0))}) : std::nullopt;
    // A panel or a picker's list opens from the control it belongs to.
    const QWidget* parent = popup.parentWidget();
    if (parent && !parent->isWindow())
        return Anchor{globalRect(*parent)};
    return std::nullopt;
}

// A menu is asked at a point: below its control (its menu bar item, the control just clicked or
// the one that holds it, which may be a whole panel) or where a context menu was asked. Qt starts
// it there, or ends it there when it flipped it. On the screen Qt moves a menu that does not fit
// below its point up until it ends at the screen's bottom, over its control.
std::optional<PopupSpan::Anchor> PopupSpan::menuAnchor(const QMenu& menu, const QRect& span) const
{
    const QRect placed = menu.geometry();
    const bool pinned = m_span == Span::screen && end(placed) == end(span);
    const auto opensFrom = [&](const QRect& rect) {
        return placed.top() == end(rect) || end(placed) == end(rect) || end(placed) == rect.top() ||
               (pinned && placed.intersects(rect));
    };
    QList<QRect> controls;
    if (const auto* bar = qobject_cast<const QMenuBar*>(menu.parentWidget()))
        controls << bar->actionGeometry(menu.menuAction()).translated(bar->mapToGlobal(QPoint(0, 0)));
    for (const QWidget* control : {m_reached.data(), menu.parentWidget()}) {
        if (control && !control->isWindow() && control->isVisible())
            controls << globalRect(*control);
    }
    if (m_contextAt)
        controls << QRect(*m_contextAt, QSize(0, 0));
    for (const QRect& control : controls) {
        if (opensFrom(control))
            return Anchor{control, true};
    }
    return std::nullopt;
}

std::optional<QRect> PopupSpan::submenuItem(const QWidget& popup)
{
    const auto* menu = qobject_cast<const QMenu*>(&popup);
    const auto* parent = menu ? qobject_cast<const QMenu*>(menu->parentWidget()) : nullptr;
    if (!parent || !parent->isVisible() || !parent->actions().contains(menu->menuAction()))
        return std::nullopt;
    return parent->actionGeometry(menu->menuAction()).translated(parent->mapToGlobal(QPoint(0, 0)));
}
