#include "ui/ContentSize.h"

#include <QEvent>
#include <QWidget>

void ContentSize::set(QWidget& window, QSize content)
{
    window.resize(content.grownBy(window.contentsMargins()));
    new ContentSize(window, content);
}

ContentSize::ContentSize(QWidget& window, QSize content) : QObject(&window), m_content(content)
{
    window.installEventFilter(this);
}

// The drawn frame takes its margins as the window is first shown, before the window's own show
// handling; only then is the whole size known. Later sizes are the user's.
bool ContentSize::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parent() || event->type() != QEvent::Show)
        return false;
    auto* window = static_cast<QWidget*>(watched);
    window->resize(m_content.grownBy(window->contentsMargins()));
    deleteLater();
    return false;
}
