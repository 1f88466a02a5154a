/*
 * An event filter on the application object sees the Show events of its widgets and hands those of
 * windows to the callback.
 */
#include "ui/ShownWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class Watch : public QObject {
public:
    Watch(std::function<void(QWidget&)> shown, QObject* parent) : QObject(parent), m_shown(std::move(shown)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            m_shown(*widget);
        // Returning false lets the event go on to the widget, which shows as it would without the
        // filter.
        return false;
    }

private:
    std::function<void(QWidget&)> m_shown;
};

} // namespace

namespace ShownWindows {

void watch(std::function<void(QWidget& window)> shown)
{
    if (qApp)
        qApp->installEventFilter(new Watch(std::move(shown), qApp));
}

} // namespace ShownWindows
