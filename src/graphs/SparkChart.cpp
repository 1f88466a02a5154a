/*
 * Keeps a copy of the samples along with the points, spans, value range and peak derived from
 * them, and draws them as a small chart. setSamples() renews all of these together; the geometry
 * functions then work out positions on demand from that state and the widget's size. paintEvent()
 * uses the same functions, so what they return is what is drawn. Layers go from back to front:
 * spans, line, peak dot, label, focus ring.
 */
#include "graphs/SparkChart.h"

#include "graphs/ColumnLayer.h"
#include "graphs/GraphStyle.h"
#include "model/L.h"
#include "model/ReadingText.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QPainter>

#include <algorithm>

namespace {

const QFont& labelFont()
{
    static const QFont font = UIType::system(11);
    return font;
}

} // namespace

SparkChart::SparkChart(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(chartWidth, chartHeight);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Brings the derived members, the value range among them, to their state for no samples before
    // anything can ask for them.
    setSamples({});
}

bool SparkChart::drawable(const QList<Sample>& samples)
{
    return samples.size() > 1 &&
           std::any_of(samples.cbegin(), samples.cend(), [](const Sample& s) { return GraphData::finite(s.chip); });
}

std::optional<qsizetype> SparkChart::peak(const QList<Sample>& samples)
{
    std::optional<qsizetype> best;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const std::optional<double> chip = GraphData::finite(samples[i].chip);
        // A sample becomes best only with a finite chip value, so reading the chip of the best one
        // is valid here and in peakPoint(). The strict comparison leaves the earliest in place on
        // a tie.
        if (samples[i].closed && chip && (!best || *chip > *samples[*best].chip))
            best = i;
    }
    return best;
}

void SparkChart::setSamples(const QList<Sample>& samples)
{
    m_samples = samples;
    m_points = GraphData::points(m_samples, GraphData::segments(m_samples), [](const Sample& s) { return s.chip; });
    m_spans = GraphData::closedSpans(m_samples);
    m_domain = GraphData::sparkDomain(m_samples);
    // An index into m_samples, so it must be found again whenever the list is replaced.
    m_peak = peak(m_samples);
    update();
}

QString SparkChart::peakLabel() const
{
    if (!m_peak)
        return {};
    const std::optional<qint64> degrees = ReadingText::whole(m_samples[*m_peak].chip);
    return degrees ? L(QStringLiteral("最高 %@℃"), QString::number(*degrees)) : QString();
}

QRectF SparkChart::plotRect() const
{
    return QRectF(0, topPadding, width(), height() - topPadding);
}

ChartScale SparkChart::scale() const
{
    return {GraphData::timeRange(m_samples), m_domain, plotRect(), endPadding};
}

QList<QRectF> SparkChart::spanRects() const
{
    const ChartScale scale = this->scale();
    const QRectF plot = scale.plot();
    QList<QRectF> rects;
    for (const ClosedSpan& span : m_spans) {
        const qreal left = scale.x(span.start);
        const qreal right = scale.x(span.end);
        // A span with no width on the time axis is dropped; the others are cut to the plot.
        if (right > left)
            rects.append(QRectF(left, plot.top(), right - left, plot.height()).intersected(plot));
    }
    return rects;
}

std::optional<QPointF> SparkChart::peakPoint() const
{
    if (!m_peak)
        return std::nullopt;
    const Sample& sample = m_samples[*m_peak];
    const ChartScale scale = this->scale();
    return QPointF(scale.x(sample.t), scale.y(*sample.chip));
}

QRectF SparkChart::peakLabelRect() const
{
    const std::optional<QPointF> point = peakPoint();
    const QString text = peakLabel();
    if (!point || text.isEmpty())
        return {};
    const QFontMetricsF metrics(labelFont());
    const qreal wide = metrics.horizontalAdvance(text) + 2 * labelPadding;
    const qreal high = metrics.height();
    // Centred above the dot; kept inside the chart so that the text is never cut.
    const qreal left = std::clamp(point->x() - wide / 2, 0.0, std::max(0.0, width() - wide));
    const qreal top = std::clamp(point->y() - peakDiameter / 2 - labelGap - high, 0.0, std::max(0.0, height() - high));
    return {left, top, wide, high};
}

void SparkChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& span : spanRects())
        painter.fillRect(span, GraphStyle::closed().now());
    ColumnLayer line(plotRect().adjusted(0, -2, 0, 0), painter.device()->devicePixelRatioF());
    line.addLine(strokes(), GraphStyle::chip().now(), 2);
    line.paint(painter);
    if (const std::optional<QPointF> point = peakPoint()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(GraphStyle::chip().now());
        painter.drawEllipse(*point, peakDiameter / 2, peakDiameter / 2);
        const QRectF label = peakLabelRect();
        if (!label.isEmpty()) {
            // A mostly opaque ground keeps the label readable where it lies over the line or a
            // span.
            painter.fillRect(label, Theme::surface().now(0.85));
            painter.setFont(labelFont());
            painter.setPen(Theme::ink().now());
            painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, peakLabel());
        }
    }
    if (!hasFocus())
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::accent().now(), 2));
    // Moved in by 1, half the pen's width, so the whole ring lies inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius - 1, Theme::radius - 1);
}
