#pragma once

class QPainter;
class QRectF;

// The keyboard focus ring of a control that draws itself: 2 pixels of the accent along its edge.
// On a control filled with the accent it is the accent's ink, 2 pixels inside the edge, where it
// shows against the fill; along the edge it would meet the ground and only make the control look
// smaller.
namespace FocusOutline {

// `edgeRadius`: the corners' radius of the ring along the edge.
void paint(QPainter& painter, const QRectF& rect, double edgeRadius, bool onAccent);

} // namespace FocusOutline
