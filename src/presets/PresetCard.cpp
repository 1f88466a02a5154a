#include "presets/PresetCard.h"

#include "ui/MIcon.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int padding = 12;
constexpr int spacing = 8;
constexpr int glyphSize = 18;
constexpr int narrowest = 10;

} // namespace

PresetCard::PresetCard(const UserPreset& preset, QWidget* parent) : QAbstractButton(parent), m_preset(preset)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(cardHeight);
    // setText would read "&" as a mnemonic; the accessible name carries the name instead.
    setAccessibleName(preset.displayName());
    ToolTip::set(this, preset.spec.summary());
}

QColor PresetCard::currentFill() const
{
    return m_hovering && isEnabled() ? Theme::hover().now() : Theme::surface().now();
}

QSize PresetCard::sizeHint() const
{
    return {narrowest, cardHeight};
}

QSize PresetCard::minimumSizeHint() const
{
    return {narrowest, cardHeight};
}

void PresetCard::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PresetCard::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PresetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.75 : 1);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    painter.fillPath(shape, currentFill());

    const QRectF square(padding, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
    MIcon::paint(painter, square, m_preset.icon, glyphSize, false, Theme::accent().now());

    const QString time = m_preset.spec.timeLabel();
    const QFontMetricsF timeMetrics(UIType::note());
    const qreal timeWidth = std::ceil(timeMetrics.horizontalAdvance(time));
    const qreal nameLeft = square.right() + spacing;
    const qreal nameWidth = std::max<qreal>(0, width() - padding - timeWidth - spacing - nameLeft);
    const QString name =
        QFontMetricsF(UIType::bodyBold()).elidedText(m_preset.displayName(), Qt::ElideRight, nameWidth);

    painter.setFont(UIType::bodyBold());
    painter.setPen(Theme::ink().now());
    painter.drawText(QRectF(nameLeft, 0, nameWidth, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     name);
    painter.setFont(UIType::note());
    painter.setPen(Theme::sub().now());
    painter.drawText(QRectF(width() - padding - timeWidth, 0, timeWidth, height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, time);

    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().now(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius - 1, Theme::radius - 1);
    }
}
