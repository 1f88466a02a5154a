#include "ui/DirectPaint.h"

#include <QPaintDevice>

#include <algorithm>
#include <cstring>

std::optional<DirectPaint> DirectPaint::of(QPaintDevice* redirected, const QPoint& offset, const QPainter* shared)
{
    // A shared painter carries a transform, an opacity or a clip of its own.
    if (shared || !redirected || redirected->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(redirected);
    const QImage::Format format = image->format();
    // Of these formats an opaque pixel drawn over another is stored as it is.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    // A scaled image, or one shared with another whose writing would copy it first, takes a painter.
    if (image->devicePixelRatio() != 1 || !image->isDetached())
        return std::nullopt;
    // A painter of the widget starts translated by the opposite of the redirection's offset.
    return DirectPaint(image, -offset);
}

void DirectPaint::drawImage(const QPoint& to, const QImage& source, const QRect& from)
{
    const QRect part = QRect(to + m_shift, from.size()) & m_image->rect();
    if (part.isEmpty())
        return;
    const QPoint start = from.topLeft() + (part.topLeft() - m_shift - to);
    const qsizetype bytes = qsizetype(part.width()) * 4;
    uchar* lines = m_image->bits();
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(lines + (part.top() + y) * m_image->bytesPerLine() + part.left() * 4,
                    source.constScanLine(start.y() + y) + start.x() * 4, bytes);
}

void DirectPaint::fillRect(const QRect& area, const QColor& color)
{
    const QRect part = area.translated(m_shift) & m_image->rect();
    if (part.isEmpty())
        return;
    const QRgb pixel = color.rgba();
    uchar* lines = m_image->bits();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(lines + y * m_image->bytesPerLine());
        std::fill(line + part.left(), line + part.left() + part.width(), pixel);
    }
}
