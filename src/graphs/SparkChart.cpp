#include "graphs/SparkChart.h"

#include "graphs/ChipLine.h"
#include "ui/Theme.h"

#include <QPainter>

SparkChart::SparkChart(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(chartWidth, chartHeight);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void SparkChart::setSamples(const QList<Sample>& samples)
{
    m_samples = samples;
    update();
}

QRectF SparkChart::plotRect() const
{
    return QRectF(0, topPadding, width(), height() - topPadding);
}

void SparkChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ChipLine::paint(painter, plotRect(), m_samples, ChipLine::sparkDomain(m_samples), endPadding);
    if (!hasFocus())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent().now(), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius - 1, Theme::radius - 1);
}
