#pragma once

#include "graphs/GraphData.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <optional>

// Where a chart's times and values land in its plot area. The time range runs from the plot's
// left edge to `endPadding` short of its right edge; an empty or reversed range puts every time
// at the left edge. Points far outside the plot are held a little beyond it, so a wild reading
// draws as a line leaving the plot, never as a coordinate the painter cannot handle.
class ChartScale {
public:
    ChartScale(const GraphData::TimeRange& time, const GraphData::ValueRange& value, const QRectF& plot,
               qreal endPadding);

    QRectF plot() const { return m_plot; }
    qreal x(double seconds) const;
    qreal x(const QDateTime& time) const { return x(GraphData::seconds(time)); }
    qreal y(double value) const;
    QPointF at(const GraphPoint& point) const { return {x(point.t), y(point.v)}; }
    // The time under a position; nothing left or right of the plot.
    std::optional<QDateTime> time(qreal x) const;
    // One stroke per line segment, in the order of the points. Within one pixel column only the
    // first, lowest, highest and last point are kept: the same line, at most four points a pixel.
    QList<QPolygonF> strokes(const QList<GraphPoint>& points) const;

private:
    struct Column {
        void add(QPolygonF& stroke, const QPointF& point);
        void flush(QPolygonF& stroke);

        qreal column = 0;
        QPointF first, low, high, last;
        int lowAt = 0;
        int highAt = 0;
        int count = 0;
    };

    double m_t0;
    double m_span;
    double m_v0;
    double m_vspan;
    QRectF m_plot;
    qreal m_width;
};
