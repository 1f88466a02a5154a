/*
 * Maps times and values linearly to plot coordinates and back, and turns graph points into strokes
 * thinned to pixel columns. The constructor reduces both ranges to a start and a span, which x, y
 * and time share. For strokes, each point goes through at() into a Column, which collects one
 * pixel column and writes its few deciding points when the next column or segment begins.
 */
#include "graphs/ChartScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal beyond = 10'000; // how far past the plot a coordinate may lie

qreal held(double value, qreal low, qreal high)
{
    return qreal(std::clamp(value, double(low - beyond), double(high + beyond)));
}

} // namespace

ChartScale::ChartScale(const GraphData::TimeRange& time, const GraphData::ValueRange& value, const QRectF& plot,
                       qreal endPadding)
    : m_t0(GraphData::seconds(time.lower)), m_span(GraphData::seconds(time.upper) - m_t0), m_v0(value.lower),
      m_vspan(value.upper - value.lower), m_plot(plot), m_width(std::max<qreal>(0, plot.width() - endPadding))
{
}

qreal ChartScale::x(double seconds) const
{
    // Written as a negated comparison so that a NaN span also takes this branch, as an empty or
    // reversed one does, before the division.
    if (!(m_span > 0) || m_width <= 0)
        return m_plot.left();
    return held(m_plot.left() + (seconds - m_t0) / m_span * m_width, m_plot.left(), m_plot.right());
}

qreal ChartScale::y(double value) const
{
    if (!(m_vspan > 0))
        return m_plot.bottom();
    // Painter coordinates grow downwards, so a larger value is subtracted from the bottom: with
    // bottom 200, height 100 and a range of 0 to 50, the value 25 lands at 150.
    return held(m_plot.bottom() - (value - m_v0) / m_vspan * m_plot.height(), m_plot.top(), m_plot.bottom());
}

std::optional<QDateTime> ChartScale::time(qreal x) const
{
    if (x < m_plot.left() || x > m_plot.right())
        return std::nullopt;
    if (!(m_span > 0) || m_width <= 0)
        return GraphData::dateAt(m_t0);
    // The inverse of x() without its holding. A position inside the end padding gives a time later
    // than the range's upper end.
    return GraphData::dateAt(m_t0 + (x - m_plot.left()) / m_width * m_span);
}

QList<QPolygonF> ChartScale::strokes(const QList<GraphPoint>& points) const
{
    QList<QPolygonF> result;
    std::optional<int> segment;
    Column column;
    for (const GraphPoint& point : points) {
        // The empty optional differs from any segment number, so the first point also opens a
        // stroke.
        if (point.seg != segment) {
            // The pending column belongs to the previous stroke and must be written there before a
            // new one is appended.
            if (!result.isEmpty())
                column.flush(result.last());
            result.append(QPolygonF());
            segment = point.seg;
        }
        column.add(result.last(), at(point));
    }
    if (!result.isEmpty())
        column.flush(result.last());
    return result;
}

void ChartScale::Column::add(QPolygonF& stroke, const QPointF& point)
{
    const qreal x = std::floor(point.x());
    if (count > 0 && x != column)
        flush(stroke);
    if (count == 0) {
        column = x;
        first = low = high = last = point;
        lowAt = highAt = 0;
    } else {
        if (point.y() < low.y()) {
            low = point;
            lowAt = count;
        }
        if (point.y() > high.y()) {
            high = point;
            highAt = count;
        }
        last = point;
    }
    ++count;
}

void ChartScale::Column::flush(QPolygonF& stroke)
{
    if (count == 0)
        return;
    // The first, the lowest, the highest and the last point of one pixel column draw the same
    // line as all of them; the lowest and highest keep their order.
    stroke.append(first);
    const bool lowFirst = lowAt <= highAt;
    for (const auto& [point, index] : {lowFirst ? std::pair{low, lowAt} : std::pair{high, highAt},
                                       lowFirst ? std::pair{high, highAt} : std::pair{low, lowAt}}) {
        // Skips an extreme that is also the first or last point, which would otherwise be written
        // twice. Heights 5, 2, 9, 4 keep all four points; 5, 2, 9 write 9 only once, as the last.
        if (index > 0 && index < count - 1)
            stroke.append(point);
    }
    if (count > 1)
        stroke.append(last);
    count = 0;
}
