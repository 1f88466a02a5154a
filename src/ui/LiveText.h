#pragma once

#include "ui/ColorPair.h"
#include "ui/LineGlyphs.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QWidget>

#include <optional>

// One line of plain text that changes while it is shown: clocks and counters. Its size follows the
// text's shape, every digit counted as the font's widest one, so a new value of the same shape
// repaints only this text rather than laying the whole window out again.
class LiveText : public QWidget {
    Q_OBJECT

public:
    LiveText(const QString& text, const QFont& font, const ColorPair& color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    ColorPair color() const { return m_color; }
    void setColor(const ColorPair& color);
    // On a ground of one colour the text paints the ground itself, so that a new value does not
    // repaint the views behind it as well.
    void setGround(const ColorPair& ground);

    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

    // `text` with each of the digits 0–9 replaced by `widest`.
    static QString shape(const QString& text, QChar widest);
    // Whether `shaped` is what shape() makes of `text`.
    static bool hasShape(const QString& text, const QString& shaped, QChar widest);
    // The digit 0–9 that is widest in a font.
    static QChar widestDigit(const QFontMetrics& metrics);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize measure() const;
    void remeasure();
    // The text's glyphs, shaped once per text and font rather than at every paint.
    const QList<QGlyphRun>& glyphs();
    QPointF glyphOrigin() const; // where the glyphs' line starts; valid once they are made
    QRect changedArea(const QList<QGlyphRun>& before);
    void updateSwapped(); // the glyphs in m_swaps
    QRect glyphArea(const QRawFont& font, quint32 glyph, const QPointF& at)
    {
        return inkArea(ink(font, glyph).translated(at));
    }
    QRect inkArea(const QRectF& ink) const; // what painting that ink may touch
    QRectF ink(const QRawFont& font, quint32 glyph);
    std::optional<QGlyphRun> glyphsIn(const QGlyphRun& run, const QPointF& origin, const QRect& area);

    static constexpr qsizetype keptInk = 256;

    QString m_text;
    ColorPair m_color;
    std::optional<ColorPair> m_ground;
    QChar m_widest = QLatin1Char('0');
    QString m_shape;
    QSize m_hint;
    std::optional<QList<QGlyphRun>> m_glyphs;          // absent: shaped at the next paint
    std::optional<LineGlyphs> m_lines;                 // for the font; made at the first paint
    QList<LineGlyphs::Swap> m_swaps;                   // of the last new value; kept for its room
    QHash<std::pair<QRawFont, quint32>, QRectF> m_ink; // of the glyphs shown, by font and glyph
    qreal m_glyphAscent = 0;                           // of the shaped line, whose origin is its top
    // The font's line, asked once: a font with fallbacks answers only after asking each of them.
    int m_lineHeight = 0;
    int m_lineAscent = 0;
};
