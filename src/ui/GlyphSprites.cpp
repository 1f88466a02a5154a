#include "ui/GlyphSprites.h"

#include "ui/PixelCopy.h"

#include <QGlyphRun>
#include <QPainter>

namespace {

// A clock's seconds need sixteen glyphs of the big size; more than this and the store starts anew.
constexpr qsizetype keptBytes = 256 * 1024;

} // namespace

size_t qHash(const GlyphSprites::Key& key, size_t seed)
{
    return qHashMulti(seed, key.font, key.glyph, key.at.x(), key.at.y(), key.area.x(), key.area.y(), key.area.width(),
                      key.area.height());
}

void GlyphSprites::paint(QPainter& painter, const QRawFont& font, quint32 glyph, const QPointF& at, const QRect& area,
                         const QColor& pen, const QColor& ground)
{
    const QImage::Format format = PixelCopy::format(painter);
    if (pen.rgba() != m_pen || ground.rgba() != m_ground || format != m_format || m_bytes > keptBytes) {
        clear();
        m_pen = pen.rgba();
        m_ground = ground.rgba();
        m_format = format;
    }
    const Key key{font, glyph, at, area};
    auto it = m_images.constFind(key);
    if (it == m_images.constEnd()) {
        it = m_images.insert(key, make(key, format));
        m_bytes += it->sizeInBytes();
    }
    painter.drawImage(area.topLeft(), *it);
}

// Painted as the widget would paint it: the ground, then the glyph at the same place within a pixel.
QImage GlyphSprites::make(const Key& key, QImage::Format format) const
{
    QImage image(key.area.size(), format);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromRgba(m_ground));
    painter.setPen(QColor::fromRgba(m_pen));
    painter.translate(-key.area.topLeft());
    QGlyphRun run;
    run.setRawFont(key.font);
    run.setGlyphIndexes({key.glyph});
    run.setPositions({key.at});
    painter.drawGlyphRun(QPointF(), run);
    return image;
}

void GlyphSprites::clear()
{
    m_images.clear();
    m_bytes = 0;
}
