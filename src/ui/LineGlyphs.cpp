/*
 * Builds a line's glyph runs from pieces: clock characters through DigitRun, the words between
 * them from a store of shaped pieces. glyphs() also records which run and index each character's
 * glyph has, and swapDigits() uses that record to exchange single glyphs later. The record
 * describes only the line made last, so swapDigits() has to be given that line's runs and text.
 */
#include "ui/LineGlyphs.h"

#include <algorithm>
#include <utility>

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
    // i goes one past the last character so that the final piece is closed too. With digits as
    // clock characters, "ab12cd" gives "ab", "12" and "cd"; an empty text gives no pieces.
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
    m_made = text;
    m_places.clear();
    // m_places stays empty here, so swapDigits() turns down a non-empty line shaped whole.
    if (text.isEmpty() || !m_digits.usable()) {
        const Piece whole = shapedPiece(text);
        *ascent = whole.ascent;
        return whole.runs;
    }
    // A bare clock, the most frequent text, is one piece.
    if (const std::optional<QGlyphRun> clock = m_digits.run(text)) {
        *ascent = m_digits.ascent();
        for (qsizetype i = 0; i < text.size(); ++i)
            m_places.append({0, i});
        return {*clock};
    }
    QList<Piece> parts;
    qsizetype runCount = 0;
    for (const auto& [part, digits] : pieces(text)) {
        parts.append(piece(part, digits));
        // runCount is still the index of this piece's first run. A digit piece is a single run
        // with one glyph per character, so i is the glyph's index as well.
        for (qsizetype i = 0; i < part.size(); ++i)
            m_places.append(digits ? std::pair(runCount, i) : std::pair(qsizetype(-1), qsizetype(-1)));
        runCount += parts.last().runs.size();
    }
    qreal top = 0;
    for (const Piece& part : parts)
        top = std::max(top, part.ascent);
    QList<QGlyphRun> runs;
    qreal x = 0;
    for (Piece& part : parts) {
        // Pieces share a baseline: with ascents 12 and 10, the second moves down by 2. x is the
        // sum of the advances before it.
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
        // The run is dereferenced unchecked, so digits may be true only for a text of clock
        // characters and a usable font.
        part.runs = {*m_digits.run(text)};
        part.ascent = m_digits.ascent();
        part.advance = m_digits.advance(text);
        return part;
    }
    // Returned by value, so glyphs() can move the runs into place while the kept piece stays at
    // its own origin.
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

bool LineGlyphs::swapDigits(QList<QGlyphRun>& runs, const QString& before, const QString& text, QList<Swap>* swaps)
{
    swaps->clear();
    if (!m_digits.evenDigits() || before != m_made || text.size() != before.size() || m_places.size() != text.size())
        return false;
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // This pass only checks and collects, so a refusal leaves runs untouched. swaps may then hold
    // some entries and counts only after true. Going from "12:59" to "12:58" collects one swap,
    // for the last character.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == before[i])
            continue;
        const auto [run, index] = m_places[i];
        if (run < 0 || run >= runs.size() || !isDigit(text[i]) || !isDigit(before[i]))
            return false;
        const Swap swap{run, index, m_digits.glyph(before[i]), m_digits.glyph(text[i])};
        const QList<quint32> indexes = runs.at(run).glyphIndexes();
        if (index >= indexes.size() || indexes.at(index) != swap.before)
            return false; // not the runs made last after all
        swaps->append(swap);
    }
    for (const Swap& swap : std::as_const(*swaps)) {
        QGlyphRun& run = runs[swap.run];
        QList<quint32> indexes = run.glyphIndexes();
        // The run lets go of its list first, so that the list changes in place.
        run.setGlyphIndexes({});
        indexes[swap.index] = swap.after;
        // Positions stay as they were, which is right only because evenDigits() was required
        // above.
        run.setGlyphIndexes(indexes);
    }
    // The next call compares its before with this text, so successive swaps can build on each
    // other.
    m_made = text;
    return true;
}
