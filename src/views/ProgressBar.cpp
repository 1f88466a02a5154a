#include "views/ProgressBar.h"

#include "ui/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

ProgressBar::ProgressBar(double value, const ColorPair& color, QWidget* parent)
    : QWidget(parent), m_value(value), m_color(color)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::set(double value, const ColorPair& color)
{
    // The bar moves in quarter pixels; a value that stays within the same quarter does not repaint.
    const auto quarters = [this](double v) { return std::lround(width() * fraction(v) * 4); };
    const bool sameColor = color == m_color;
    const bool sameLook = sameColor && quarters(value) == quarters(m_value);
    const qreal before = fillWidth();
    m_value = value;
    if (sameLook)
        return;
    m_color = color;
    if (!sameColor)
        return update();
    update(changedColumns(before, fillWidth()));
}

// A fill at least as long as the bar is high keeps its left end; only its right end moves, and
// repainting the columns it crossed, with the rounding before them, gives what a whole repaint
// gives. A shorter fill narrows its rounding at both ends.
QRect ProgressBar::changedColumns(qreal before, qreal after) const
{
    const qreal low = std::min(before, after);
    const qreal high = std::max(before, after);
    const qreal r = height() / 2.0;
    // Antialiased edges reach into the next pixel.
    const int left = low < height() ? 0 : int(std::floor(low - r)) - 1;
    const int right = int(std::ceil(high)) + 1;
    return QRect(left, 0, right - left, height()) & rect();
}

double ProgressBar::fraction(double value)
{
    if (std::isnan(value))
        return 1;
    return std::clamp(value, 0.0, 1.0);
}

qreal ProgressBar::fillWidth() const
{
    return width() * fraction(m_value);
}

QSize ProgressBar::sizeHint() const
{
    return {100, barHeight};
}

void ProgressBar::setGround(const ColorPair& ground)
{
    m_ground = ground;
    setAttribute(Qt::WA_OpaquePaintEvent);
    update();
}

// A rounded bar from `left` to `right`, of which only the part within `area` is painted: an end
// far enough outside the area is left off, so that a step of the fill rasterises a few columns
// rather than the whole bar. The ends that are kept are the very curves of the whole bar.
void ProgressBar::paintBar(QPainter& painter, qreal left, qreal right, const QRect& area, const QColor& color) const
{
    const qreal ry = height() / 2.0;
    const qreal rx = std::min(ry, (right - left) / 2);
    // Past twice the rounding, a cut end's own rounding stays outside the area and is not narrowed.
    const qreal reach = 2 * rx + 2;
    const qreal from = std::max(left, area.left() - reach);
    const qreal to = std::min(right, area.right() + 1 + reach);
    if (to <= from)
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(from, 0, to - from, height()), rx, ry);
    painter.fillPath(path, color);
}

void ProgressBar::paintEvent(QPaintEvent* event)
{
    // A step of the fill repaints only the columns it crossed (set()); drawing them from the
    // outlines costs a few microseconds a second, so nothing of the bar is kept as an image. The end
    // stands on the rasteriser's own steps of 1/64 pixel, where a few columns drawn apart come out
    // as the whole bar draws them.
    const QRect area = event->rect();
    const qreal fill = std::round(fillWidth() * steps) / steps;
    QPainter painter(this);
    if (m_ground)
        painter.fillRect(area, m_ground->now());
    paintDrawn(painter, area, fill);
}

void ProgressBar::paintDrawn(QPainter& painter, const QRect& area, qreal fill) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    paintBar(painter, 0, width(), area, Theme::hover().now());
    if (fill > 0)
        paintBar(painter, 0, fill, area, m_color.now());
}
