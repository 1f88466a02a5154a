#include "shell/MaskIcon.h"

#include "ui/MaterialSymbols.h"

#include <QPainter>
#include <QPixmap>

namespace {

QIcon tintedPixmap(QPixmap pixmap, const QColor& color)
{
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), color);
    painter.end();
    QIcon icon(pixmap);
    icon.setIsMask(true);
    return icon;
}

} // namespace

namespace MaskIcon {

QIcon tinted(const QIcon& mask, const QColor& color)
{
    const QList<QSize> sizes = mask.availableSizes();
    if (sizes.isEmpty())
        return mask;
    return tintedPixmap(mask.pixmap(sizes.first()), color);
}

// From the glyph's own pixmap: asking an icon for its pixmap leaves a copy in Qt's pixmap cache,
// and the menus make new icons every time they are filled.
std::optional<QIcon> glyph(const QString& name, const QColor& color, qreal size)
{
    const std::optional<QPixmap> mask = MaterialSymbols::templatePixmap(name, size);
    if (!mask)
        return std::nullopt;
    return tintedPixmap(*mask, color);
}

} // namespace MaskIcon
