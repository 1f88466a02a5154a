#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

// The icon font's glyphs as the status item and its menu show them. A mask icon takes the colour
// of the text beside it; the desktop does not tint it, so we do.
namespace MaskIcon {

QIcon tinted(const QIcon& mask, const QColor& color);
// The glyph's template image in that colour; nothing when the icon font is missing.
std::optional<QIcon> glyph(const QString& name, const QColor& color, qreal size = 16);

} // namespace MaskIcon
