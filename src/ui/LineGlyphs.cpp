#include "ui/LineGlyphs.h"

#include <algorithm>

namespace {

// A live text cycles through few words; a text that keeps changing them starts the store anew.
constexpr qsizetype keptWords = 32;

bool isClockCharacter(QChar c)
{
    return DigitRun::characters().contains(c);
}

// The text cut where it changes between clock characters and others.
QList<std::pair<QString, bool>> pieces(const QString& text)
{
    QList<std::pair<QString, bool>> list;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (i < text.size() && isClockCharacter(text[i]) == isClockCharacter(text[start]))
            continue;
        list.append({text.mid(start, i - start), isClockCharacter(text[start])});
        start = i;
    }
    return list;
}

void moveRuns(QList<QGlyphRun>& runs, const QPointF& by)
{
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p += by;
        run.setPositions(positions);
    }
}

} // namespace

LineGlyphs::LineGlyphs(const QFont& font) : m_font(font), m_digits(font) {}

QList<QGlyphRun> LineGlyphs::glyphs(const QString& text, qreal* ascent)
{
    if (text.isEmpty() || !m_digits.usable()) {
        const Piece whole = shapedPiece(text);
        *ascent = whole.ascent;
        return whole.runs;
    }
    // A bare clock, the most frequent text, is one piece.
    if (const std::optional<QGlyphRun> clock = m_digits.run(text)) {
        *ascent = m_digits.ascent();
        return {*clock};
    }
    QList<Piece> parts;
    for (const auto& [part, digits] : pieces(text))
        parts.append(piece(part, digits));
    qreal top = 0;
    for (const Piece& part : parts)
        top = std::max(top, part.ascent);
    QList<QGlyphRun> runs;
    qreal x = 0;
    for (Piece& part : parts) {
        if (const QPointF by(x, top - part.ascent); !by.isNull())
            moveRuns(part.runs, by);
        runs.append(part.runs);
        x += part.advance;
    }
    *ascent = top;
    return runs;
}

LineGlyphs::Piece LineGlyphs::piece(const QString& text, bool digits)
{
    if (digits) {
        Piece part;
        part.runs = {*m_digits.run(text)};
        part.ascent = m_digits.ascent();
        part.advance = m_digits.advance(text);
        return part;
    }
    if (const auto it = m_words.constFind(text); it != m_words.constEnd())
        return *it;
    if (m_words.size() >= keptWords)
        m_words.clear();
    return *m_words.insert(text, shapedPiece(text));
}

LineGlyphs::Piece LineGlyphs::shapedPiece(const QString& text) const
{
    Piece part;
    part.runs = DigitRun::shaped(text, m_font, &part.ascent, &part.advance);
    return part;
}
