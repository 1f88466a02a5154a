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
    m_value = value;
    m_color = color;
    update();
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

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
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
