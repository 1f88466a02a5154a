#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>

#include <optional>

// Clock texts (the digits 0–9 and ':') put together from each character's glyph and advance, where
// shaping the line anew would cost a text layout every second. Used only for a font in which this
// gives exactly what shaping gives; that is checked once, on every pair of those characters.
class DigitRun {
public:
    explicit DigitRun(const QFont& font);

    // The line's glyphs with the baseline at y = ascent(); none when the text has other characters
    // or the font shapes them differently.
    std::optional<QGlyphRun> run(const QString& text) const;
    // Whether run() gives the glyphs of clock texts in this font.
    bool usable() const { return m_usable; }
    qreal ascent() const { return m_ascent; }
    // How far the text moves the pen; only for the characters below.
    qreal advance(const QString& text) const;

    // Whether the digits 0–9 all move the pen alike: then a digit put in place of another leaves
    // every other glyph where it is.
    bool evenDigits() const { return m_evenDigits; }
    // The glyph of one of characters(); only when usable().
    quint32 glyph(QChar c) const { return m_glyphs[characters().indexOf(c)]; }

    static const QString& characters(); // "0123456789:"
    // What a text layout makes of `text` in `font`, with its line's ascent and advance.
    static QList<QGlyphRun> shaped(const QString& text, const QFont& font, qreal* ascent, qreal* advance = nullptr);

private:
    std::optional<QGlyphRun> compose(const QString& text) const;

    QRawFont m_raw;
    QList<quint32> m_glyphs; // by position in characters()
    QList<QPointF> m_advances;
    qreal m_ascent = 0;
    bool m_usable = false;
    bool m_evenDigits = false;
};
