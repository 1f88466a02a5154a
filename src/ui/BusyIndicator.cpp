/*
 * Draws a ring of eight fading spokes whose brightest one moves on every 100 ms. The timer
 * advances m_step and asks for a repaint, and it runs only between the show and hide events, so a
 * hidden indicator causes no wakeups.
 */
#include "ui/BusyIndicator.h"

#include "ui/Theme.h"

#include <QPainter>

namespace {

constexpr int spokes = 8;

} // namespace

BusyIndicator::BusyIndicator(int side, QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = width() / 2.0;
    for (int i = 0; i < spokes; ++i) {
        // Adding spokes keeps the remainder from going negative: at step 0, spoke 3 gives (0 - 3 +
        // 8) % 8 = 5, drawn at opacity 0.5.
        const int age = (m_step - i + spokes) % spokes;
        painter.setPen(QPen(Theme::sub().now(1.0 - age * 0.1), width() / 8.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.rotate(-360.0 / spokes);
    }
}
