#include "ui/PopupSpan.h"

#include "ui/OnWayland.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

int PopupSpan::inside(int x, int width, const QRect& span)
{
    return std::max(span.left(), std::min(x, span.right() + 1 - width));
}

QWidget* PopupSpan::owner(const QWidget& popup)
{
    QWidget* parent = popup.parentWidget();
    QWidget* window = parent ? parent->window() : nullptr;
    while (window && (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)) {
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
        m_tipWindow = widget->window();
        break;
    case QEvent::Show:
    case QEvent::Move:
        if (widget->isWindow() && (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip))
            keepInside(*widget);
        break;
    default:
        break;
    }
    return false;
}

void PopupSpan::keepInside(QWidget& popup)
{
    const QWidget* window = owner(popup);
    if (!window && popup.windowType() == Qt::ToolTip)
        window = m_tipWindow;
    if (!window)
        return;
    const int x = inside(popup.x(), popup.width(), window->geometry());
    if (x != popup.x())
        popup.move(x, popup.y());
}
