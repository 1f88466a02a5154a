/*
 * Draws a capsule with an icon and a text, sized to fit them. set() stores the state and asks for
 * a new layout and a repaint; sizeHint() and paintEvent() then build the same two parts from that
 * state, so the measured width matches the drawn row.
 */
#include "ui/StateBadge.h"

#include "ui/LabelPart.h"
#include "ui/UIType.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int badgeHeight = 26;
constexpr int padding = 10;
constexpr int spacing = 4;
constexpr int iconSize = 16;

} // namespace

StateBadge::StateBadge(const QString& icon, const QString& text, const ColorPair& color, const ColorPair& soft,
                       bool fill, QWidget* parent)
    : QWidget(parent)
{
    // With a fixed policy a layout gives the badge exactly its sizeHint(), so the capsule is not
    // stretched.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    set(icon, text, color, soft, fill);
}

void StateBadge::set(const QString& icon, const QString& text, const ColorPair& color, const ColorPair& soft, bool fill)
{
    // Views set their badge on every tick; only a change may cost a layout.
    if (icon == m_icon && text == m_text && color == m_color && soft == m_soft && fill == m_fill)
        return;
    m_icon = icon;
    m_text = text;
    m_color = color;
    m_soft = soft;
    m_fill = fill;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont StateBadge::textFont() const
{
    QFont font = UIType::note();
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize StateBadge::sizeHint() const
{
    const QList<LabelPart> parts{LabelPart::iconPart(m_icon, iconSize, m_fill), LabelPart::textPart(m_text)};
    const qreal content = LabelRow::width(parts, spacing, textFont());
    // Rounding up keeps a fractional width from cutting the text: a content of 61.2 gives 62 + 2 *
    // 10 = 82.
    return {static_cast<int>(std::ceil(content)) + 2 * padding, badgeHeight};
}

void StateBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Half the height as radius makes both ends half circles: 13 at a height of 26.
    const qreal r = height() / 2.0;
    capsule.addRoundedRect(QRectF(rect()), r, r);
    painter.fillPath(capsule, m_soft.now());
    const QList<LabelPart> parts{LabelPart::iconPart(m_icon, iconSize, m_fill), LabelPart::textPart(m_text)};
    LabelRow::paint(painter, QRectF(padding, 0, width() - 2 * padding, height()), parts, spacing, textFont(),
                    m_color.now());
}
