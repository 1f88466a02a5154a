#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>

#include <array>

class DirectPaint;
class QPainter;

// What a few glyphs paint on a plain ground over one rectangle, painted once and kept as an image,
// so that a digit of a clock that changes every second is copied to the screen rather than blended
// from its outline again. Only onto a painter where PixelCopy::possible(). The glyphs are those of
// one line's runs: made anew, the runs start a new store.
class GlyphSprites {
public:
    struct Glyph {
        qsizetype run = 0; // of the line's runs, which gives its font
        quint32 index = 0;
        QPointF at;
        bool operator==(const Glyph&) const = default;
    };
    static constexpr qsizetype most = 4; // glyphs reaching into one rectangle

    // Paints the part `clip` of `area` as drawing `glyphs` there in `pen` on `ground` paints it:
    // they are all the glyphs that reach into `area`, in the order they are drawn.
    void paint(QPainter& painter, const QList<QGlyphRun>& runs, const QRect& area, const QRect& clip,
               const std::array<Glyph, most>& glyphs, qsizetype count, const QColor& pen, const QColor& ground);
    // The same straight into the widget's image, on an opaque ground.
    void paint(DirectPaint& target, const QList<QGlyphRun>& runs, const QRect& area, const QRect& clip,
               const std::array<Glyph, most>& glyphs, qsizetype count, const QColor& pen, const QColor& ground);
    void clear();

private:
    struct Key {
        QRect area;
        std::array<Glyph, most> glyphs;
        qsizetype count = 0;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed);

    const QImage& image(const QList<QGlyphRun>& runs, const QRect& area, const std::array<Glyph, most>& glyphs,
                        qsizetype count, const QColor& pen, const QColor& ground, QImage::Format format);
    QImage make(const QList<QGlyphRun>& runs, const Key& key, QImage::Format format) const;

    QHash<Key, QImage> m_images;
    qsizetype m_bytes = 0;
    // What every kept image was painted with.
    QRgb m_pen = 0;
    QRgb m_ground = 0;
    QImage::Format m_format = QImage::Format_Invalid;
};
