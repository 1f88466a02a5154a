#include "views/ProgressBar.h"

#include "ui/Theme.h"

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

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_ground)
        painter.fillRect(rect(), m_ground->now());
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = height() / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), r, r);
    painter.fillPath(track, Theme::hover().now());
    const qreal fill = fillWidth();
    if (fill <= 0)
        return;
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, fill, height()), std::min(r, fill / 2), r);
    painter.fillPath(bar, m_color.now());
}
