/*
 * Draws a selectable tile showing either an icon or a text, with m_value serving as icon name or
 * label. The owner sets the selection through setSelected; a click only emits the button's signal
 * and leaves the look as it was until the owner answers.
 */
#include "presets/PresetTile.h"

#include "ui/ActionKind.h"
#include "ui/FocusOutline.h"
#include "ui/MIcon.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal tileIcon = 20;

} // namespace

PresetTile::PresetTile(Content content, const QString& value, QSize minimum, QWidget* parent)
    : QAbstractButton(parent), m_content(content), m_value(value), m_minimum(minimum)
{
    setText(value);
    setAccessibleName(value);
    setCheckable(true); // the selected trait of assistive tools
    setFocusPolicy(Qt::StrongFocus);
    setFont(UIType::body());
    setSizePolicy(content == Content::icon ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The selection follows the preset, never the click itself.
    connect(this, &QAbstractButton::clicked, this, [this] { setChecked(m_selected); });
}

void PresetTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setChecked(selected);
    setFont(selected ? UIType::bodyBold() : UIType::body());
    update();
}

QSize PresetTile::sizeHint() const
{
    if (m_content == Content::icon)
        return m_minimum;
    // Measured in bold even when unselected, so selecting a tile does not change its size. A bold
    // text 50 wide asks for 62, unless the minimum is larger.
    const QFontMetrics bold(UIType::bodyBold());
    return {std::max(m_minimum.width(), bold.horizontalAdvance(m_value) + 12),
            std::max(m_minimum.height(), bold.height() + 8)};
}

void PresetTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(actionOpacity(isEnabled(), isDown()));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    painter.fillPath(shape, (m_selected ? Theme::accent() : Theme::surface()).now());
    const QColor ink = (m_selected ? Theme::accentInk() : Theme::ink()).now();
    if (m_content == Content::icon) {
        const QRectF square(QPointF(0, 0), QSizeF(tileIcon, tileIcon));
        // Moves the icon square onto the tile's centre: in a 40 by 40 tile it shifts by 20 - 10 =
        // 10 each way.
        MIcon::paint(painter, square.translated(QRectF(rect()).center() - square.center()), m_value, tileIcon, false,
                     ink);
    } else {
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_value);
    }
    if (hasFocus()) {
        // Back to full opacity, so the focus outline is not dimmed with a pressed or disabled
        // tile.
        painter.setOpacity(1);
        FocusOutline::paint(painter, QRectF(rect()), Theme::radius, m_selected);
    }
}
