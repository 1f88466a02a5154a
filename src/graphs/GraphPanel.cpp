/*
 * Draws one chart panel: a title, value labels on the left, the plot with its grid, spans, guides
 * and lines, and optional time labels below. setContent() replaces what is shown, and a paint
 * builds one ChartScale from it that the drawing steps share, so they agree on positions. The
 * steps run from back to front, with the hover line last. The pointer's time is not kept here:
 * mouse events hand it to the Hover callbacks, and painting reads it back from them.
 */
#include "graphs/GraphPanel.h"

#include "graphs/ColumnLayer.h"
#include "graphs/GraphStyle.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Built on the first call rather than at program start, since fonts need the application object to
// exist.
const QFont& smallFont()
{
    static const QFont font = UIType::system(11);
    return font;
}

// A value label: the whole number (fraction dropped) and the unit.
QString valueLabel(double value, const QString& unit)
{
    // Truncation goes towards zero: 79.9 shows as 79.
    return QString::number(qint64(std::trunc(value))) + unit;
}

} // namespace

GraphPanel::GraphPanel(Hover hover, QWidget* parent) : QWidget(parent), m_hover(std::move(hover))
{
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GraphPanel::setContent(Content content)
{
    // Compared before the move below overwrites the old content.
    const bool resized = content.height != m_content.height || content.title.isEmpty() != m_content.title.isEmpty();
    m_content = std::move(content);
    if (resized)
        updateGeometry();
    update();
}

int GraphPanel::titleHeight() const
{
    return QFontMetrics(UIType::note()).height() + 2;
}

QSize GraphPanel::sizeHint() const
{
    return {560, titleHeight() + chartTopPadding + m_content.height};
}

QRect GraphPanel::chartRect() const
{
    return {0, titleHeight(), width(), chartTopPadding + m_content.height};
}

// The chart area less the axis column on the left and, when shown, the time labels below. Width
// and height stop at 0, so a very narrow panel gets an empty plot, not a negative one.
QRectF GraphPanel::plotRect() const
{
    const QRect chart = chartRect();
    const int timeLabels = m_content.showTime ? QFontMetrics(smallFont()).height() + timeLabelGap : 0;
    const qreal top = chart.top() + chartTopPadding;
    // Top plus height, because QRect::bottom() is one less than that.
    const qreal bottom = chart.top() + chart.height() - timeLabels;
    const qreal left = axisWidth + axisGap;
    return {left, top, std::max<qreal>(0, chart.width() - left), std::max<qreal>(0, bottom - top)};
}

ChartScale GraphPanel::scale() const
{
    return {m_content.xDomain, m_content.yDomain, plotRect(), endPadding};
}

QString GraphPanel::timeLabel(const QDateTime& time)
{
    const QLocale locale;
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // The locale's own format only decides between the two patterns: one such as "h:mm AP"
    // contains an "a" and selects twelve hours.
    const bool twelveHours = format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    return locale.toString(time.toLocalTime().time(), twelveHours ? QStringLiteral("h:mm AP") : QStringLiteral("H:mm"));
}

void GraphPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(UIType::note());
    painter.setPen(Theme::sub().now());
    painter.drawText(QRect(0, 0, width(), titleHeight()), Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine,
                     m_content.title);
    const ChartScale scale = this->scale();
    // Grid and axes come before antialiasing is switched on and before the clip, as the axis
    // labels lie outside the plot.
    paintGrid(painter, scale);
    paintAxes(painter, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    // The matching restore drops the clip, which would otherwise cut off the end labels, and also
    // the pen and font the guides leave behind.
    painter.save();
    painter.setClipRect(scale.plot());
    paintSpans(painter, scale);
    paintGuides(painter, scale);
    painter.restore();
    // The lines may reach a little above and below the plot, as far as their width.
    ColumnLayer lines(scale.plot().adjusted(0, -2, 0, 2), painter.device()->devicePixelRatioF());
    for (const Line& line : m_content.lines)
        addLine(lines, scale, line);
    // Painted once after all lines are in the layer; the end labels then go on top.
    lines.paint(painter);
    // End labels may reach into the end padding, beyond the lines' clip.
    painter.setFont(smallFont());
    const QFontMetrics metrics(smallFont());
    for (const Line& line : m_content.lines) {
        if (!line.label || line.points.isEmpty())
            continue;
        const QPointF end = scale.at(line.points.last());
        if (!scale.plot().adjusted(0, -metrics.height(), 0, metrics.height()).contains(end))
            continue;
        painter.setPen(Theme::ink().now());
        painter.drawText(QRectF(end.x() + 6, end.y() - metrics.height() / 2.0, endPadding, metrics.height()),
                         Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, line.name);
    }
    // The clip went with the restore above, so the hover line needs it set again.
    painter.setClipRect(scale.plot());
    paintHover(painter, scale);
}

void GraphPanel::paintGrid(QPainter& painter, const ChartScale& scale) const
{
    const QRectF plot = scale.plot();
    painter.setPen(QPen(GraphStyle::grid().now(), 1));
    for (const QDateTime& tick : GraphData::ticks(m_content.xDomain)) {
        // Half a pixel centres the one-wide line on a pixel column: 100.3 becomes 100.5 and covers
        // 100 to 101.
        const qreal x = std::round(scale.x(tick)) + 0.5;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (double tick : m_content.ticks) {
        // Minus a half here: a tick at 200 covers 199 to 200, so a line on the plot's bottom edge
        // stays inside it.
        const qreal y = std::round(scale.y(tick)) - 0.5;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

void GraphPanel::paintAxes(QPainter& painter, const ChartScale& scale) const
{
    const QRectF plot = scale.plot();
    const QFontMetrics metrics(smallFont());
    painter.setFont(smallFont());
    painter.setPen(Theme::sub().now());
    for (double tick : m_content.ticks) {
        // Centred on its grid line, but kept inside the panel (the lowest would reach the next one).
        const qreal top = std::clamp(scale.y(tick) - metrics.height() / 2.0, 0.0, height() - qreal(metrics.height()));
        painter.drawText(QRectF(0, top, axisWidth, metrics.height()),
                         Qt::AlignTrailing | Qt::AlignVCenter | Qt::TextSingleLine, valueLabel(tick, m_content.unit));
    }
    if (!m_content.showTime)
        return;
    const qreal top = plot.bottom() + timeLabelGap;
    qreal free = -1e9; // where the next label may begin: one that would overlap the last is left out
    for (const QDateTime& tick : GraphData::ticks(m_content.xDomain)) {
        const QString text = timeLabel(tick);
        const qreal wide = metrics.horizontalAdvance(text);
        // Labels at either end are pushed inside the panel. The inner max keeps the upper bound
        // from dropping below 0 when the panel is narrower than the label, as clamp needs ordered
        // bounds.
        const qreal left = std::clamp(scale.x(tick) - wide / 2, 0.0, std::max(0.0, width() - wide));
        if (left < free)
            continue;
        painter.drawText(QRectF(left, top, wide, metrics.height()), Qt::AlignCenter | Qt::TextSingleLine, text);
        // A label at 40 that is 30 wide, with a space of 3, lets the next begin at 73.
        free = left + wide + metrics.horizontalAdvance(QLatin1Char(' '));
    }
}

void GraphPanel::paintSpans(QPainter& painter, const ChartScale& scale) const
{
    const QRectF plot = scale.plot();
    for (const ClosedSpan& span : m_content.spans) {
        const qreal left = scale.x(span.start);
        const qreal right = scale.x(span.end);
        // A span whose ends fall on the same x has nothing to fill.
        if (right > left)
            painter.fillRect(QRectF(left, plot.top(), right - left, plot.height()), GraphStyle::closed().now());
    }
}

void GraphPanel::paintGuides(QPainter& painter, const ChartScale& scale) const
{
    const QRectF plot = scale.plot();
    QPen pen(GraphStyle::guide().now(0.7), 1);
    // Dash lengths count in pen widths, so this is 3 on and 3 off for a pen of width 1.
    pen.setDashPattern({3, 3});
    const QFontMetrics metrics(smallFont());
    for (double guide : m_content.guides) {
        // A guide outside the value range is left out along with its label.
        if (guide < m_content.yDomain.lower || guide > m_content.yDomain.upper)
            continue;
        const qreal y = std::round(scale.y(guide)) - 0.5; // on whole pixels, as the grid
        // Set in each round, because the label below switches to the text pen.
        painter.setPen(pen);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setFont(smallFont());
        painter.setPen(Theme::sub().now());
        painter.drawText(QRectF(plot.left(), y - 1 - metrics.height(), plot.width(), metrics.height()),
                         Qt::AlignTrailing | Qt::AlignBottom | Qt::TextSingleLine, valueLabel(guide, m_content.unit));
    }
}

void GraphPanel::addLine(ColumnLayer& layer, const ChartScale& scale, const Line& line) const
{
    const QList<QPolygonF> strokes = scale.strokes(line.points);
    // The area goes in before the line so the line lies over it; its base is the height of the
    // range's lower bound.
    if (line.area)
        layer.addArea(strokes, scale.y(m_content.yDomain.lower), line.color.now(0.18));
    layer.addLine(strokes, line.color.now(), line.width);
}

void GraphPanel::paintHover(QPainter& painter, const ChartScale& scale) const
{
    // An unset callback counts as no hover.
    const std::optional<QDateTime> hover = m_hover.get ? m_hover.get() : std::nullopt;
    if (!hover)
        return;
    const QRectF plot = scale.plot();
    const qreal x = std::round(scale.x(*hover)) + 0.5;
    painter.setPen(QPen(Theme::sub().now(0.5), 1));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
}

void GraphPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    std::optional<QDateTime> time;
    // The test takes in the axis column and time labels too; over the title the time stays empty,
    // which clears the hover.
    if (chartRect().contains(at.toPoint()))
        time = scale().time(at.x());
    if (m_hover.set)
        m_hover.set(time);
    QWidget::mouseMoveEvent(event);
}

void GraphPanel::leaveEvent(QEvent* event)
{
    // Clears the time, or the hover line would stay where the pointer left.
    if (m_hover.set)
        m_hover.set(std::nullopt);
    QWidget::leaveEvent(event);
}
