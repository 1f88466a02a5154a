#pragma once

#include "support/TestEnv.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace WindowPaints {

// Paints of any widget of a window.
struct Count : QObject {
    explicit Count(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window)
            ++count;
        return false;
    }
    QWidget& m_window;
    int count = 0;
};

// Paints the window twice over: a Wayland compositor has taken the first frame once the second is
// asked for, and would have ended the connection before on a frame it refuses.
inline bool twice(QWidget& window)
{
    for (int i = 0; i < 2; ++i) {
        Count paints(window);
        // The window's own ground lies under its opaque content: the content is what paints.
        for (QWidget* widget : window.findChildren<QWidget*>())
            widget->update();
        if (!TestEnv::waitUntil([&] { return paints.count > 0; }))
            return false;
    }
    return true;
}

} // namespace WindowPaints
