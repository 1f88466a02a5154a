#include "engine/DimOverlay.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSurfaceFormat>
#include <QVariant>

namespace {

// The Wayland platform ignores window opacity: a window asking for it would stay opaque black.
bool platformHasWindowOpacity()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

DimOverlay::DimOverlay(QScreen& screen, double opacity)
    : m_translucent(!platformHasWindowOpacity()), m_colour(Qt::black)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
             Qt::WindowDoesNotAcceptFocus | Qt::Tool | Qt::X11BypassWindowManagerHint);
    // What the platform plugin reads to show a window without activating it.
    setProperty("_q_showWithoutActivating", QVariant(true));
    if (m_translucent) {
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        m_colour.setAlphaF(static_cast<float>(opacity));
    } else {
        setOpacity(opacity);
    }
    setScreen(&screen);
    setGeometry(screen.geometry());
    show();
    raise();
}

void DimOverlay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Replaces what the buffer held, so that the alpha stays the dimming's and does not add up.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), size()), m_colour);
}
