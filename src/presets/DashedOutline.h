#pragma once

#include <QRectF>

class QPainter;

// The dashed rounded outline of an empty place (no presets, no history yet), stroked inside its
// bounds in the line colour.
namespace DashedOutline {

void paint(QPainter& painter, const QRectF& bounds);

} // namespace DashedOutline
