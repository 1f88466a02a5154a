/*
 * Draws a named icon as one centred character, either as a widget or through the static paint()
 * inside another widget. textFor() and fontFor() each ask MaterialSymbols for the font and fall
 * back separately, so both need the same size, fill and weight, or a glyph would meet the wrong
 * font.
 */
#include "ui/MIcon.h"

#include "ui/MaterialSymbols.h"
#include "ui/UIType.h"

#include <QPainter>

#include <cmath>

namespace {

int side(qreal size)
{
    // Widget sides are whole pixels: 17.5 becomes 18, while the icon font is still asked for with
    // the unrounded size.
    return static_cast<int>(std::lround(size));
}

} // namespace

MIcon::MIcon(const QString& name, qreal size, bool fill, double weight, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_fill(fill), m_weight(weight)
{
    setFixedSize(side(size), side(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MIcon::setName(const QString& name)
{
    m_name = name;
    update();
}

void MIcon::setFill(bool fill)
{
    m_fill = fill;
    update();
}

void MIcon::setColor(const std::optional<ColorPair>& color)
{
    m_color = color;
    update();
}

bool MIcon::usesIconFont() const
{
    return MaterialSymbols::font(m_size, m_fill, m_weight).has_value();
}

QString MIcon::textFor(const QString& name, qreal size, bool fill, double weight)
{
    // The glyph text is shown as it is; it is never looked up for translation.
    return MaterialSymbols::font(size, fill, weight) ? MaterialSymbols::glyph(name) : QStringLiteral("•");
}

QFont MIcon::fontFor(qreal size, bool fill, double weight)
{
    if (const std::optional<QFont> icon = MaterialSymbols::font(size, fill, weight))
        return *icon;
    return UIType::system(side(size));
}

void MIcon::paint(QPainter& painter, const QRectF& square, const QString& name, qreal size, bool fill,
                  const QColor& color, double weight)
{
    painter.save();
    painter.setFont(fontFor(size, fill, weight));
    painter.setPen(color);
    // TextDontClip lets a glyph larger than its square show whole instead of being cut at the
    // edge.
    painter.drawText(square, Qt::AlignCenter | Qt::TextDontClip, textFor(name, size, fill, weight));
    painter.restore();
}

QString MIcon::drawnText() const
{
    return textFor(m_name, m_size, m_fill, m_weight);
}

QFont MIcon::drawnFont() const
{
    return fontFor(m_size, m_fill, m_weight);
}

QColor MIcon::drawnColor() const
{
    // Resolved at each call, so setColor(std::nullopt) returns the icon to the palette's colour.
    return m_color ? m_color->now() : palette().color(foregroundRole());
}

QSize MIcon::sizeHint() const
{
    return {side(m_size), side(m_size)};
}

void MIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_name, m_size, m_fill, drawnColor(), m_weight);
}
