/*
 * Measures and draws the update window's buttons from a kind and a palette. UpdateButton keeps its
 * own copy of the style and leaves the work to it: sizeHint asks for the size of the current text,
 * and paintEvent has that text drawn with the pressed state. Measuring and drawing share font()
 * and padding(), so a change to either reaches both.
 */
#include "updatewindow/UpdateButtonStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal radius = 6;

} // namespace

QFont UpdateButtonStyle::font() const
{
    return Palette::font(13, kind == Kind::main ? QFont::DemiBold : QFont::Normal);
}

QMargins UpdateButtonStyle::padding() const
{
    const int side = kind == Kind::text ? 4 : 14;
    return {side, 6, side, 6};
}

QColor UpdateButtonStyle::textColor() const
{
    switch (kind) {
    case Kind::main:
        return p.accentInk;
    case Kind::sub:
        return p.ink;
    case Kind::text:
        return p.sub;
    }
    // Reached only by a value outside the three kinds, which a C++ enum can hold.
    return p.ink;
}

QColor UpdateButtonStyle::fill() const
{
    switch (kind) {
    case Kind::main:
        return p.accent;
    case Kind::sub:
        return p.hover;
    case Kind::text:
        return Qt::transparent;
    }
    return Qt::transparent;
}

// A label 30 px wide in a 16 px line gives 30 + 14 + 14 = 58 by 16 + 6 + 6 = 28 for a main button,
// and 38 by 28 for a text one.
QSize UpdateButtonStyle::sizeFor(const QString& label) const
{
    const QFontMetrics metrics(font());
    const QMargins pad = padding();
    return {metrics.horizontalAdvance(label) + pad.left() + pad.right(), metrics.height() + pad.top() + pad.bottom()};
}

void UpdateButtonStyle::makeBody(QPainter& painter, const QRect& rect, const QString& label, bool pressed) const
{
    // Keeps the opacity, font and pen set below from reaching what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(pressed ? 0.8 : 1.0);
    if (fill().alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect), radius, radius);
        painter.fillPath(shape, fill());
    }
    painter.setFont(font());
    painter.setPen(textColor());
    painter.drawText(rect.marginsRemoved(padding()), Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
}

UpdateButton::UpdateButton(const QString& title, const UpdateButtonStyle& style, QWidget* parent)
    : QAbstractButton(parent), m_style(style)
{
    setText(title);
    setCursor(Qt::ArrowCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize UpdateButton::sizeHint() const
{
    return m_style.sizeFor(text());
}

void UpdateButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_style.makeBody(painter, rect(), text(), isDown());
}
