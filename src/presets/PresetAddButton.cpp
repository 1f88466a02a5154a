/*
 * Draws an icon beside a title and a detail line as one clickable surface. sizeHint() and
 * paintEvent() use the same fonts and spacing constants, so a change to the arrangement has to be
 * made in both. The hover events set a flag and ask for a repaint, which then fills the
 * background.
 */
#include "presets/PresetAddButton.h"

#include "model/L.h"
#include "ui/ActionKind.h"
#include "ui/MIcon.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int padding = 8;
constexpr int spacing = 10;
constexpr int glyphSize = 22;
constexpr int lineGap = 2;

} // namespace

PresetAddButton::PresetAddButton(QWidget* parent)
    : QAbstractButton(parent), m_title(L(QStringLiteral("プリセットを作る"))),
      m_detail(L(QStringLiteral("よく使う組み合わせを、クリックするだけで始められます")))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The title is painted, not set as the button's text, so assistive tools need it given
    // separately.
    setAccessibleName(m_title);
    ToolTip::set(this, L(QStringLiteral("設定のウインドウのプリセットのタブを開きます")));
}

QSize PresetAddButton::sizeHint() const
{
    const QFontMetricsF title(UIType::bodyBold());
    const QFontMetricsF detail(UIType::note());
    // The wider of the two lines decides, as both start at the same left edge.
    const qreal textWidth = std::max(title.horizontalAdvance(m_title), detail.horizontalAdvance(m_detail));
    const qreal textHeight = title.height() + lineGap + detail.height();
    // The taller of icon and text block sets the height: lines of 16 and 14 with the gap make 32,
    // more than the icon's 22, so the hint is 32 + 16 = 48.
    return {static_cast<int>(std::ceil(padding + glyphSize + spacing + textWidth + padding)),
            static_cast<int>(std::ceil(std::max<qreal>(glyphSize, textHeight) + 2 * padding))};
}

void PresetAddButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PresetAddButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PresetAddButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(actionOpacity(isEnabled(), isDown()));
    // A disabled button gets no hover fill, even with the pointer over it.
    if (m_hovering && isEnabled()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
        painter.fillPath(shape, Theme::hover().now());
    }
    MIcon::paint(painter, QRectF(padding, (height() - glyphSize) / 2.0, glyphSize, glyphSize),
                 QStringLiteral("add_circle"), glyphSize, false, Theme::accent().now());

    const QFontMetricsF title(UIType::bodyBold());
    const QFontMetricsF detail(UIType::note());
    const qreal left = padding + glyphSize + spacing;
    // Centres the two lines as one block: at height 48 with a block of 32 it starts at 8.
    const qreal top = (height() - title.height() - lineGap - detail.height()) / 2;
    painter.setFont(UIType::bodyBold());
    painter.setPen(Theme::ink().now());
    // drawText() with a point takes the baseline, so the ascent is added to the line's top.
    painter.drawText(QPointF(left, top + title.ascent()), m_title);
    painter.setFont(UIType::note());
    painter.setPen(Theme::sub().now());
    painter.drawText(QPointF(left, top + title.height() + lineGap + detail.ascent()), m_detail);

    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().now(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius - 1, Theme::radius - 1);
    }
}
