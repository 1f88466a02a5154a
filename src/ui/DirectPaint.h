#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>

class QPainter;
class QPaintDevice;

// The image a widget's paint event paints into, written without a painter: where a painter of the
// widget would map whole pixels one to one onto a plain image of 32-bit pixels, copying an opaque
// image or filling an opaque colour there gives exactly what the painter gives, at a fraction of
// the cost of making the painter. Only within the rectangles of the paint event's region.
class DirectPaint {
public:
    // From what the widget's redirected() and sharedPainter() answer during its paint event; none
    // where only a painter gives the widget's pixels.
    static std::optional<DirectPaint> of(QPaintDevice* redirected, const QPoint& offset, const QPainter* shared);

    QImage::Format format() const { return m_image->format(); }
    // As a painter's: `from` of `source` to the widget's point `to`, where `source` is opaque and
    // of format(); an opaque colour over a rectangle of the widget.
    void drawImage(const QPoint& to, const QImage& source, const QRect& from);
    void fillRect(const QRect& area, const QColor& color);

private:
    DirectPaint(QImage* image, const QPoint& shift) : m_image(image), m_shift(shift) {}

    QImage* m_image;
    QPoint m_shift; // from the widget's pixels to the image's
};
