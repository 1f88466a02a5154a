#include "engine/DimOverlay.h"

#include <QPainter>
#include <QScreen>
#include <QVariant>

DimOverlay::DimOverlay(QScreen& screen, double opacity)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
             Qt::WindowDoesNotAcceptFocus | Qt::Tool | Qt::X11BypassWindowManagerHint);
    // What the platform plugin reads to show a window without activating it.
    setProperty("_q_showWithoutActivating", QVariant(true));
    setOpacity(opacity);
    setScreen(&screen);
    setGeometry(screen.geometry());
    show();
    raise();
}

void DimOverlay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::black);
}
