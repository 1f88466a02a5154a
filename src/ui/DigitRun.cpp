/*
 * Composes clock texts from glyphs and advances looked up once per font. The constructor fills
 * these tables, then composes a probe text and compares it with what a real text layout makes of
 * it. Only if both agree does run() give glyphs; otherwise it returns nothing and the caller needs
 * another way to draw.
 */
#include "ui/DigitRun.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Every ordered pair of the characters once: kerning between any two shows up in it.
QString everyPair(const QString& chars)
{
    // Each step adds a, b, a, so both orders stand side by side: '1' and '7' give "171". Eleven
    // characters make 121 steps and 363 characters.
    QString text;
    for (const QChar a : chars)
        for (const QChar b : chars)
            text.append(a).append(b).append(a);
    return text;
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    // The positions are sums of many advances, so tiny rounding differences are allowed for.
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
}

bool sameRun(const QGlyphRun& a, const QGlyphRun& b)
{
    if (a.glyphIndexes() != b.glyphIndexes() || a.positions().size() != b.positions().size() ||
        a.rawFont() != b.rawFont())
        return false;
    for (qsizetype i = 0; i < a.positions().size(); ++i)
        if (!samePoint(a.positions()[i], b.positions()[i]))
            return false;
    return true;
}

} // namespace

const QString& DigitRun::characters()
{
    static const QString chars = QStringLiteral("0123456789:");
    return chars;
}

QList<QGlyphRun> DigitRun::shaped(const QString& text, const QFont& font, qreal* ascent, qreal* advance)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (ascent)
        *ascent = line.isValid() ? line.ascent() : 0;
    if (advance)
        *advance = line.isValid() ? line.horizontalAdvance() : 0;
    return layout.glyphRuns();
}

DigitRun::DigitRun(const QFont& font) : m_raw(QRawFont::fromFont(font))
{
    const QString& chars = characters();
    // This and the later early returns leave m_usable false, so run() gives nothing for such a
    // font.
    if (!m_raw.isValid())
        return;
    for (const QChar c : chars)
        if (!m_raw.supportsCharacter(c))
            return;
    m_glyphs = m_raw.glyphIndexesForString(chars);
    m_advances = m_raw.advancesForGlyphIndexes(m_glyphs, QRawFont::SeparateAdvances);
    if (m_glyphs.size() != chars.size() || m_advances.size() != chars.size())
        return;
    const QString probe = everyPair(chars);
    qreal ascent = 0;
    const QList<QGlyphRun> expected = shaped(probe, font, &ascent);
    // Set before compose(), which starts the pen at this height; otherwise the positions could not
    // match the layout's.
    m_ascent = ascent;
    const auto mine = compose(probe);
    // compose() is called directly because run() refuses until m_usable is set. More than one
    // glyph run, as when a layout mixes fonts, cannot be matched by the single run made here.
    m_usable = expected.size() == 1 && mine && sameRun(*mine, expected.first());
    // The first ten entries are the digits; the colon comes last and may have a different width.
    m_evenDigits = m_usable && std::all_of(m_advances.cbegin(), m_advances.cbegin() + 10,
                                           [this](const QPointF& a) { return a == m_advances.first(); });
}

std::optional<QGlyphRun> DigitRun::run(const QString& text) const
{
    if (!m_usable || text.isEmpty())
        return std::nullopt;
    return compose(text);
}

qreal DigitRun::advance(const QString& text) const
{
    qreal x = 0;
    for (const QChar c : text)
        if (const qsizetype i = characters().indexOf(c); i >= 0)
            x += m_advances[i].x();
    return x;
}

std::optional<QGlyphRun> DigitRun::compose(const QString& text) const
{
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    QPointF pen(0, m_ascent);
    for (const QChar c : text) {
        const qsizetype i = characters().indexOf(c);
        if (i < 0)
            return std::nullopt;
        glyphs.append(m_glyphs[i]);
        positions.append(pen);
        // The glyph is placed before the pen moves: with advances of 8, "12:" puts its glyphs at x
        // = 0, 8 and 16.
        pen += m_advances[i];
    }
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}
