/*
 * Turns a press on a strip along a window's edge into a resize run by the compositor. The edges
 * given at construction settle the cursor, the rectangle from place() and the direction of the
 * resize. place() just returns the rectangle; the caller has to apply it.
 */
#include "ui/EdgeGrip.h"

#include <QMouseEvent>
#include <QWindow>

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    // Corners are matched whole and first, since the test for left or right below would also match
    // a corner.
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

EdgeGrip::EdgeGrip(QWidget& window, Qt::Edges edges) : QWidget(&window), m_edges(edges)
{
    setCursor(cursorFor(edges));
}

QRect EdgeGrip::place(QSize window) const
{
    const int w = window.width();
    const int h = window.height();
    const bool corners = (m_edges & (Qt::LeftEdge | Qt::RightEdge)) && (m_edges & (Qt::TopEdge | Qt::BottomEdge));
    if (corners) {
        // In a 100 by 60 window the bottom-right corner starts at x = 92, y = 52.
        const int x = m_edges & Qt::LeftEdge ? 0 : w - corner;
        const int y = m_edges & Qt::TopEdge ? 0 : h - corner;
        return QRect(x, y, corner, corner);
    }
    // Sides leave the corners free at both ends: a width of 100 gives 100 - 2 * 8 = 84.
    if (m_edges & Qt::TopEdge)
        return QRect(corner, 0, w - 2 * corner, thickness);
    if (m_edges & Qt::BottomEdge)
        return QRect(corner, h - thickness, w - 2 * corner, thickness);
    if (m_edges & Qt::LeftEdge)
        return QRect(0, corner, thickness, h - 2 * corner);
    return QRect(w - thickness, corner, thickness, h - 2 * corner);
}

void EdgeGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // There is no handle before the native window exists, and the press then does nothing.
    if (QWindow* native = window()->windowHandle())
        native->startSystemResize(m_edges);
}
