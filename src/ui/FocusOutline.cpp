/*
 * Strokes a rounded ring without a fill and puts the painter's state back afterwards.
 */
#include "ui/FocusOutline.h"

#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>

namespace FocusOutline {

void paint(QPainter& painter, const QRectF& rect, double edgeRadius, bool onAccent)
{
    constexpr double edgeInset = 1;
    constexpr double fillInset = 3;
    // The 2-pixel pen is centered on its path, so an inset of 1 keeps the stroke within the
    // rectangle.
    const double inset = onAccent ? fillInset : edgeInset;
    // On the accent, a radius of 6 becomes 6 - (3 - 1) = 4, and one below 2 stops at 0.
    const double radius = std::max(edgeRadius - (inset - edgeInset), 0.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen((onAccent ? Theme::accentInk() : Theme::accent()).now(), 2));
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

} // namespace FocusOutline
