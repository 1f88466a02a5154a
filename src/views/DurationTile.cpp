/*
 * Draws a custom button whose look depends on its selected, hovered, pressed, enabled and focus
 * state. setSelected and the enter and leave handlers change the flags and request a repaint, and
 * paintEvent then takes the colours and opacity from the accessors. A click does not select the
 * tile here; selection changes only through setSelected. Painting and hit testing share tileShape,
 * so the area that reacts is the area that is filled.
 */
#include "views/DurationTile.h"

#include "model/L.h"
#include "ui/ActionKind.h"
#include "ui/FocusOutline.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Only a floor for layouts; the expanding width policy stretches the tile to its column.
constexpr int narrowest = 10;
constexpr int hintTop = 6;
constexpr int hintRight = 9;
constexpr qreal numberSpacing = 2;

QFont numberFont()
{
    return UIType::system(24, QFont::DemiBold);
}
QFont unitFont()
{
    return UIType::system(15, QFont::Medium);
}
QFont hintFont()
{
    return UIType::system(11);
}

} // namespace

DurationTile::DurationTile(const DurationOption& option, QWidget* parent) : QAbstractButton(parent), m_option(option)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(tileHeight);
    setText(option.label());
    // After setText, which puts the text's mnemonic (here none) in place of any shortcut.
    setShortcut(shortcutFor(option));
    setAccessibleName(option.label());
    ToolTip::set(this, L(QStringLiteral("⌘%@ でも選べます"), option.key));
}

// The tiles answer Ctrl with their key "1" to "9", not the digit that numbers the last duration
// in the "config" file.
QKeySequence DurationTile::shortcutFor(const DurationOption& option)
{
    return QKeySequence(QStringLiteral("Ctrl+") + option.key);
}

QString DurationTile::hintText() const
{
    return QStringLiteral("Ctrl+") + m_option.key;
}

void DurationTile::setSelected(bool selected)
{
    // An unchanged state skips the repaint, as the section calls this for each tile on a refresh.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QColor DurationTile::currentFill() const
{
    // Selection wins over hovering, so a selected tile does not change colour under the pointer.
    if (m_selected)
        return Theme::accent().now();
    return m_hovering ? Theme::hover().now() : Theme::surface().now();
}

QColor DurationTile::textColor() const
{
    return m_selected ? Theme::accentInk().now() : Theme::ink().now();
}

qreal DurationTile::hintOpacity() const
{
    return m_selected ? 0.8 : 0.55;
}

qreal DurationTile::currentOpacity() const
{
    return actionOpacity(isEnabled(), isDown());
}

QSize DurationTile::sizeHint() const
{
    // Every tile asks for the same width, so the columns share the row equally.
    return {narrowest, tileHeight};
}

QSize DurationTile::minimumSizeHint() const
{
    return {narrowest, tileHeight};
}

QPainterPath DurationTile::tileShape() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    return shape;
}

bool DurationTile::hitButton(const QPoint& pos) const
{
    // The corners outside the rounding do not take clicks, although they lie inside the widget's
    // rectangle.
    return tileShape().contains(QPointF(pos));
}

void DurationTile::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DurationTile::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DurationTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything painted after it, so the fill, number, hint and focus outline fade
    // together.
    painter.setOpacity(currentOpacity());
    painter.fillPath(tileShape(), currentFill());
    paintNumber(painter);

    painter.setFont(hintFont());
    QColor hint = textColor();
    // Scales the colour's own alpha: an opaque text colour gives 0.8 when selected and 0.55
    // otherwise, multiplied again by the painter's opacity.
    hint.setAlphaF(hint.alphaF() * hintOpacity());
    painter.setPen(hint);
    painter.drawText(QRectF(rect()).adjusted(0, hintTop, -hintRight, 0), Qt::AlignRight | Qt::AlignTop, hintText());

    if (hasFocus())
        FocusOutline::paint(painter, QRectF(rect()), Theme::radius - 1, m_selected);
}

// The number and its unit share one baseline, and the pair is centred in the tile.
void DurationTile::paintNumber(QPainter& painter) const
{
    const QFontMetricsF number(numberFont());
    const QFontMetricsF unit(unitFont());
    const qreal numberWidth = number.horizontalAdvance(m_option.num);
    const qreal total = numberWidth + numberSpacing + unit.horizontalAdvance(m_option.unit);
    const qreal ascent = std::max(number.ascent(), unit.ascent());
    const qreal descent = std::max(number.descent(), unit.descent());
    // The box made of the larger ascent and descent is centred, then the ascent leads down to the
    // baseline: at height 54 with ascent 24 and descent 6, (54 - 30) / 2 + 24 = 36.
    const qreal baseline = (height() - ascent - descent) / 2 + ascent;
    // In a tile 150 wide, a number of 28, the gap of 2 and a unit of 20 total 50, so the number
    // starts at 50 and the unit at 80.
    const qreal left = (width() - total) / 2;

    painter.setPen(textColor());
    painter.setFont(numberFont());
    painter.drawText(QPointF(left, baseline), m_option.num);
    painter.setFont(unitFont());
    painter.drawText(QPointF(left + numberWidth + numberSpacing, baseline), m_option.unit);
}
