#pragma once

#include <QPointF>

#include <optional>

class QMouseEvent;
class QWidget;

// A drag on a window's empty background (or on a title bar of our own), which moves the window. The
// window manager is asked to move the window only once the pointer has gone the desktop's drag
// distance with the left button held, so a click never moves it: asked on the press, an X11
// window manager may take the pointer after a quick click's release and then move the window with
// the pointer while no button is held.
class BackgroundDrag {
public:
    // The background's own mouse handlers call these with what reached them; true when the event
    // belongs to the drag (it is then accepted).
    bool press(QMouseEvent* event);
    bool move(QWidget& background, QMouseEvent* event);
    bool release(QMouseEvent* event);

private:
    std::optional<QPointF> m_pressedAt; // where the left button went down, on the screen
};
