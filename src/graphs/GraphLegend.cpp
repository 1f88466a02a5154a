/*
 * Paints a row of colour swatches, each followed by its text, and reports the size that row needs.
 * Setting new entries asks for both a new layout and a repaint. Measuring and painting walk the
 * entries with the same font and gaps, so a change to one must be made in the other, or the row no
 * longer fits its widget.
 */
#include "graphs/GraphLegend.h"

#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QPainter>
#include <QPainterPath>

GraphLegend::GraphLegend(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GraphLegend::setEntries(QList<Entry> entries)
{
    m_entries = std::move(entries);
    updateGeometry();
    update();
}

QSize GraphLegend::sizeHint() const
{
    const QFontMetrics metrics(UIType::note());
    qreal width = 0;
    qreal height = metrics.height();
    for (const Entry& entry : m_entries) {
        // The spacing goes between entries, not before the first: two entries with 10 wide
        // swatches and 30 wide texts take 44 + 16 + 44 = 104.
        width += (width > 0 ? spacing : 0) + entry.swatch.width() + swatchGap + metrics.horizontalAdvance(entry.text);
        height = std::max(height, entry.swatch.height());
    }
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void GraphLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(UIType::note());
    const QFontMetrics metrics(UIType::note());
    const qreal middle = height() / 2.0;
    qreal x = 0;
    for (const Entry& entry : m_entries) {
        QPainterPath swatch;
        swatch.addRoundedRect(QRectF(QPointF(x, middle - entry.swatch.height() / 2), entry.swatch), entry.radius,
                              entry.radius);
        painter.fillPath(swatch, entry.color.now());
        x += entry.swatch.width() + swatchGap;
        const qreal wide = metrics.horizontalAdvance(entry.text);
        painter.setPen(Theme::sub().now());
        painter.drawText(QRectF(x, 0, wide + 1, height()), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         entry.text);
        x += wide + spacing;
    }
}
