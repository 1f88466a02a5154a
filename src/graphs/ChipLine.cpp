/*
 * Turns a run's samples into the chip temperature line: sparkDomain picks a value range, polylines
 * places the readings in the plot by time and value, and paint draws the resulting stretches. A
 * sample whose chip reading is absent or not finite is left out of the range and splits the line.
 * The samples must be in time order, since the first and last define the time span.
 */
#include "graphs/ChipLine.h"

#include "graphs/GraphStyle.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

bool hasChip(const Sample& sample)
{
    return sample.chip && std::isfinite(*sample.chip);
}

} // namespace

namespace ChipLine {

Domain sparkDomain(const QList<Sample>& samples)
{
    std::optional<double> low;
    std::optional<double> high;
    for (const Sample& sample : samples) {
        if (!hasChip(sample))
            continue;
        // The first usable reading stands in for the missing bound, so no artificial start value
        // enters the range.
        low = std::min(low.value_or(*sample.chip), *sample.chip);
        high = std::max(high.value_or(*sample.chip), *sample.chip);
    }
    if (!low)
        return {};
    // Far-off readings only stretch the range to its limits.
    const double floorTen = std::floor(std::max(*low, -1000.0) / 10) * 10;
    // Readings from 42 to 66 give 40 and, with the headroom, 71 rounded up to 80; the limits below
    // then make the range 30 to 80.
    const double ceilTen = std::ceil((std::min(*high, 1000.0) + 5) / 10) * 10;
    return {std::min(floorTen, 30.0), std::clamp(ceilTen, 70.0, 120.0)};
}

bool drawable(const QList<Sample>& samples)
{
    return samples.size() > 1 && std::any_of(samples.cbegin(), samples.cend(), [](const Sample& s) { return s.chip; });
}

QList<QList<QPointF>> polylines(const QList<Sample>& samples, const QRectF& plot, const Domain& domain,
                                qreal endPadding)
{
    QList<QList<QPointF>> lines;
    // An empty or reversed domain is refused here because its height is a divisor below.
    if (samples.size() < 2 || domain.high <= domain.low)
        return lines;
    const qint64 first = samples.first().t.toMSecsSinceEpoch();
    const qint64 span = samples.last().t.toMSecsSinceEpoch() - first;
    const qreal width = std::max<qreal>(0, plot.width() - endPadding);
    QList<QPointF> current;
    for (const Sample& sample : samples) {
        if (!hasChip(sample)) {
            if (!current.isEmpty())
                lines.emplace_back(std::move(current));
            current = {};
            continue;
        }
        // When the first and last sample have the same time, every point falls on the left edge
        // instead of dividing by zero.
        const double share = span > 0 ? double(sample.t.toMSecsSinceEpoch() - first) / double(span) : 0;
        // A reading outside the domain is drawn along the plot's edge and does not break the line.
        const double value = std::clamp(*sample.chip, domain.low, domain.high);
        const double height = (value - domain.low) / (domain.high - domain.low);
        current << QPointF(plot.left() + width * std::clamp(share, 0.0, 1.0), plot.bottom() - plot.height() * height);
    }
    if (!current.isEmpty())
        lines.emplace_back(std::move(current));
    return lines;
}

void paint(QPainter& painter, const QRectF& plot, const QList<Sample>& samples, const Domain& domain, qreal endPadding)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(GraphStyle::chip().now(), 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    for (const QList<QPointF>& line : polylines(samples, plot, domain, endPadding)) {
        // A lone reading between two gaps has no segment to draw, so it is drawn as a point; the
        // round cap makes it a dot.
        if (line.size() == 1)
            painter.drawPoint(line.first());
        else
            painter.drawPolyline(line.constData(), int(line.size()));
    }
    painter.restore();
}

} // namespace ChipLine
