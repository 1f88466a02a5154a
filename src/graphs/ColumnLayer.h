#pragma once

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class QPainter;

// The lines and filled areas of a chart, drawn one pixel column at a time into an image that is
// painted at once. A run's series can hold thousands of points a few pixels high: the painter's
// stroker spends milliseconds on each such line, while a column holds only the stretch of the line
// that crosses it. Edges are smoothed by their covered share of a pixel.
class ColumnLayer {
public:
    // `area` in the painter's coordinates; `scale` is the device's pixel ratio.
    ColumnLayer(const QRectF& area, qreal scale);

    // A line `width` wide through every stroke.
    void addLine(const QList<QPolygonF>& strokes, const QColor& color, qreal width);
    // The area from each stroke down to `base`.
    void addArea(const QList<QPolygonF>& strokes, qreal base, const QColor& color);
    void paint(QPainter& painter) const;

    const QImage& image() const { return m_image; }

private:
    struct Column {
        float top;
        float bottom;
        float slope;
        bool used() const { return top <= bottom; }
    };

    struct Trace {
        std::vector<Column> columns; // from the pixel column `offset` on
        int offset = 0;
    };

    // The stretch of the stroke in each column it crosses; segments steeper than 45 degrees go to
    // `steep` when it is given.
    Trace trace(const QPolygonF& stroke, QList<QLineF>* steep) const;
    void addSteep(const QLineF& segment, QRgb color, float half);
    void blend(int x, int y, QRgb color, float coverage);

    QRectF m_area;
    qreal m_scale;
    QImage m_image;
};
