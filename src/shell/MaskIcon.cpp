#include "shell/MaskIcon.h"

#include "ui/MaterialSymbols.h"

#include <QPainter>
#include <QPixmap>

namespace MaskIcon {

QIcon tinted(const QIcon& mask, const QColor& color)
{
    const QList<QSize> sizes = mask.availableSizes();
    if (sizes.isEmpty())
        return mask;
    QPixmap pixmap = mask.pixmap(sizes.first());
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), color);
    painter.end();
    QIcon icon(pixmap);
    icon.setIsMask(true);
    return icon;
}

std::optional<QIcon> glyph(const QString& name, const QColor& color, qreal size)
{
    const std::optional<QIcon> mask = MaterialSymbols::templateImage(name, size);
    if (!mask)
        return std::nullopt;
    return tinted(*mask, color);
}

} // namespace MaskIcon
