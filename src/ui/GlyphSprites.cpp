/*
 * Paints a group of glyphs on its ground into an image once, then copies the wanted part at each
 * later paint. Both paint() overloads get the image from image(), which looks it up by area and
 * glyphs and calls make() on a miss. Pen, ground and format are shared by the whole store, so a
 * change of one empties it. A key names a font just by its run's index, so clear() has to be
 * called when the runs change.
 */
#include "ui/GlyphSprites.h"

#include "ui/DirectPaint.h"
#include "ui/PixelCopy.h"

#include <QGlyphRun>
#include <QPainter>

namespace {

// A clock's seconds need sixteen glyphs of the big size; more than this and the store starts anew.
constexpr qsizetype keptBytes = 256 * 1024;

} // namespace

size_t qHash(const GlyphSprites::Key& key, size_t seed)
{
    // Entries past the count are left out; equal keys still hash alike, as the count is part of
    // the key.
    seed = qHashMulti(seed, key.area.x(), key.area.y(), key.area.width(), key.area.height(), key.count);
    for (qsizetype i = 0; i < key.count; ++i)
        seed = qHashMulti(seed, key.glyphs[i].run, key.glyphs[i].index, key.glyphs[i].at.x(), key.glyphs[i].at.y());
    return seed;
}

void GlyphSprites::paint(QPainter& painter, const QList<QGlyphRun>& runs, const QRect& area, const QRect& clip,
                         const std::array<Glyph, most>& glyphs, qsizetype count, const QColor& pen,
                         const QColor& ground)
{
    const QImage& kept = image(runs, area, glyphs, count, pen, ground, PixelCopy::format(painter));
    // The image's origin is the area's corner: with an area from x = 100 and a clip from x = 110,
    // the copy starts at x = 10 in the image.
    const QRect part = clip & area;
    painter.drawImage(part.topLeft(), kept, part.translated(-area.topLeft()));
}

void GlyphSprites::paint(DirectPaint& target, const QList<QGlyphRun>& runs, const QRect& area, const QRect& clip,
                         const std::array<Glyph, most>& glyphs, qsizetype count, const QColor& pen,
                         const QColor& ground)
{
    const QImage& kept = image(runs, area, glyphs, count, pen, ground, target.format());
    const QRect part = clip & area;
    target.drawImage(part.topLeft(), kept, part.translated(-area.topLeft()));
}

const QImage& GlyphSprites::image(const QList<QGlyphRun>& runs, const QRect& area,
                                  const std::array<Glyph, most>& glyphs, qsizetype count, const QColor& pen,
                                  const QColor& ground, QImage::Format format)
{
    // The size is checked before an image is added, so the store can pass the limit by one image
    // until the next call.
    if (pen.rgba() != m_pen || ground.rgba() != m_ground || format != m_format || m_bytes > keptBytes) {
        clear();
        m_pen = pen.rgba();
        m_ground = ground.rgba();
        m_format = format;
    }
    // Slots past the count stay at their defaults. Equality compares the whole array, so leftovers
    // from the caller would cause needless misses.
    Key key{area, {}, count};
    for (qsizetype i = 0; i < count; ++i)
        key.glyphs[i] = glyphs[i];
    auto it = m_images.constFind(key);
    if (it == m_images.constEnd()) {
        it = m_images.insert(key, make(runs, key, format));
        m_bytes += it->sizeInBytes();
    }
    // The reference points into the hash and holds until the store next changes, so callers draw
    // from it at once.
    return *it;
}

// Painted as the widget paints it: the ground, then each glyph at the same place within a pixel.
QImage GlyphSprites::make(const QList<QGlyphRun>& runs, const Key& key, QImage::Format format) const
{
    QImage image(key.area.size(), format);
    QPainter painter(&image);
    // A new image's pixels are undefined, and the glyphs' soft edges need the ground below them to
    // blend with.
    painter.fillRect(image.rect(), QColor::fromRgba(m_ground));
    painter.setPen(QColor::fromRgba(m_pen));
    // Glyph positions share the area's coordinates: one at x = 103.25 in an area from x = 100
    // lands at 3.25.
    painter.translate(-key.area.topLeft());
    for (qsizetype i = 0; i < key.count; ++i) {
        // Each glyph gets a run of its own, as its font may differ from the next one's.
        QGlyphRun run;
        run.setRawFont(runs.at(key.glyphs[i].run).rawFont());
        run.setGlyphIndexes({key.glyphs[i].index});
        run.setPositions({key.glyphs[i].at});
        painter.drawGlyphRun(QPointF(), run);
    }
    return image;
}

void GlyphSprites::clear()
{
    m_images.clear();
    m_bytes = 0;
}
