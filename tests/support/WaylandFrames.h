#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

namespace WaylandFrames {

// Qt 6.4's Wayland client takes the compositor's answer to a window's frame on a thread of its own,
// and frees that answer twice, or reaches a window already gone, when the window is hidden in the
// instant the answer comes. A test hides its windows microseconds after drawing them: it lets the
// answers to what it drew come first, once nothing has been drawn for a while.
inline void settle()
{
    if (!qApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    struct Draws : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
                last.start();
            return false;
        }
        QElapsedTimer last;
    } draws;
    draws.last.start();
    qApp->installEventFilter(&draws);
    constexpr qint64 quiet = 80;
    // A window that keeps drawing is let go after three seconds all the same.
    static_cast<void>(QTest::qWaitFor([&draws] { return draws.last.elapsed() >= quiet; }, 3000));
    qApp->removeEventFilter(&draws);
}

} // namespace WaylandFrames
