/*
 * Fills the whole widget with a rounded box in the theme's surface colour, read at each paint.
 */
#include "ui/SurfaceBox.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

void SurfaceBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    painter.fillPath(box, Theme::surface().now());
}
