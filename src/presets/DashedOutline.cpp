/*
 * Strokes a dashed rounded rectangle, restoring the painter's state afterwards.
 */
#include "presets/DashedOutline.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPen>

namespace {

constexpr qreal lineWidth = 1.5;
constexpr qreal dashOn = 5;
constexpr qreal dashOff = 4;

} // namespace

namespace DashedOutline {

void paint(QPainter& painter, const QRectF& bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::line().now(), lineWidth);
    // Qt counts dashes in pen widths.
    pen.setDashPattern({dashOn / lineWidth, dashOff / lineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half of 1.5, that is 0.75, and the
    // corner radius shrinks with it.
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), Theme::radius - inset,
                            Theme::radius - inset);
    painter.restore();
}

} // namespace DashedOutline
