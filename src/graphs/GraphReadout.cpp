/*
 * Draws one line of text whose font is worked out at each paint from the widget's present width,
 * so a resize leaves nothing stale. setText() stores text and colour and asks for a repaint only
 * on a change.
 */
#include "graphs/GraphReadout.h"

#include "ui/UIType.h"

#include <QPainter>

GraphReadout::GraphReadout(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GraphReadout::setText(const QString& text, const ColorPair& color)
{
    if (text == m_text && color == m_color)
        return;
    m_text = text;
    m_color = color;
    update();
}

QFont GraphReadout::shownFont() const
{
    QFont font = UIType::note();
    const qreal full = QFontMetricsF(font).horizontalAdvance(m_text);
    if (full <= width() || full <= 0)
        return font;
    // A text 700 wide in 630 gives 0.9; one of 1000 would give 0.63 and is held at 0.8, leaving
    // the rest to the ellipsis.
    const qreal scale = std::max(0.8, width() / full);
    font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    return font;
}

void GraphReadout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = shownFont();
    painter.setFont(font);
    painter.setPen(m_color.now());
    const QString shown = QFontMetrics(font).elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
