/*
 * Turns colour pairs into the single colour to paint with, reading the shared appearance at every
 * call.
 */
#include "ui/ColorPair.h"

#include "ui/AppearanceState.h"

QColor hexColor(quint32 hex, qreal alpha)
{
    // 0x336699 splits into red 0x33, green 0x66 and blue 0x99.
    QColor color = QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor ColorPair::resolve(std::optional<Appearance> appearance) const
{
    // An empty optional never equals dark.
    return appearance == Appearance::dark ? dark : light;
}

QColor ColorPair::now() const
{
    return resolve(AppearanceState::shared().appearance());
}

QColor ColorPair::now(qreal opacity) const
{
    QColor color = now();
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}
