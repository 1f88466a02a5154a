#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QRect>

class QPainter;

// Single glyphs painted once on a plain ground and kept as images, so that a digit of a clock that
// changes every second is copied to the screen rather than blended from its outline again: only
// onto a painter where PixelCopy::possible(), elsewhere the caller draws.
class GlyphSprites {
public:
    // Paints the glyph drawn at `at` in `pen` on `ground`, over `area`: the rectangle that drawing it
    // may touch.
    void paint(QPainter& painter, const QRawFont& font, quint32 glyph, const QPointF& at, const QRect& area,
               const QColor& pen, const QColor& ground);
    void clear();

private:
    struct Key {
        QRawFont font;
        quint32 glyph;
        QPointF at;
        QRect area;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed);

    QImage make(const Key& key, QImage::Format format) const;

    QHash<Key, QImage> m_images;
    qsizetype m_bytes = 0;
    // What every kept image was painted with.
    QRgb m_pen = 0;
    QRgb m_ground = 0;
    QImage::Format m_format = QImage::Format_Invalid;
};
