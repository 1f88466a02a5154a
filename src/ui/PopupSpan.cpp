#include "ui/PopupSpan.h"

#include "ui/OnWayland.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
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

void PopupSpan::watchApplication()
{
    if (onWayland() && qApp)
        qApp->installEventFilter(new PopupSpan(qApp));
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
    const QWidget* window = owner(popup);
    if (!window && popup.windowType() == Qt::ToolTip)
        window = m_tipWindow;
    if (!window)
        return;
    const QRect span = window->geometry();
    QPoint place(inside(popup.x(), popup.width(), span), placedY(popup, span));
    // Slid inside the span, a submenu would lie over its own item.
    if (const std::optional<QRect> item = submenuItem(popup))
        place = {beside(item->left(), item->left() + item->width(), popup.width(), span),
                 insideHeight(popup.y(), popup.height(), span)};
    if (place != popup.pos())
        popup.move(place);
}

// Qt placed the popup below or above its anchor by the screen, which on Wayland is not where the
// window is: the side is chosen again by the window, keeping Qt's distance from the anchor.
int PopupSpan::placedY(const QWidget& popup, const QRect& span) const
{
    const QRect placed = popup.geometry();
    const std::optional<Anchor> anchor = anchorOf(popup);
    if (!anchor)
        return insideHeight(placed.y(), placed.height(), span);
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

std::optional<PopupSpan::Anchor> PopupSpan::anchorOf(const QWidget& popup) const
{
    if (const auto* menu = qobject_cast<const QMenu*>(&popup))
        return menuAnchor(*menu);
    if (popup.windowType() == Qt::ToolTip)
        return m_tipAt ? std::optional(Anchor{QRect(*m_tipAt, QSize(0, 0))}) : std::nullopt;
    // A panel or a picker's list opens from the control it belongs to.
    const QWidget* parent = popup.parentWidget();
    if (parent && !parent->isWindow())
        return Anchor{globalRect(*parent)};
    return std::nullopt;
}

// A menu is asked at a point: below its control (its menu bar item, the control that holds it or
// the one just clicked) or where a context menu was asked. Qt starts it there, or ends it there
// when it flipped it.
std::optional<PopupSpan::Anchor> PopupSpan::menuAnchor(const QMenu& menu) const
{
    const QRect placed = menu.geometry();
    const auto opensFrom = [&](const QRect& rect) {
        return placed.top() == end(rect) || end(placed) == end(rect) || end(placed) == rect.top();
    };
    QList<QRect> controls;
    if (const auto* bar = qobject_cast<const QMenuBar*>(menu.parentWidget()))
        controls << bar->actionGeometry(menu.menuAction()).translated(bar->mapToGlobal(QPoint(0, 0)));
    for (const QWidget* control : {menu.parentWidget(), m_reached.data()}) {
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
