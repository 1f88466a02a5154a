#pragma once

#include "ui/DigitRun.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

// The glyphs of one line of a live text, made cheaply when only its numbers change: the words
// around the numbers are shaped once and kept, the numbers are put together from their digits'
// glyphs, and the pieces are set side by side on one baseline. A font whose digits this cannot
// put together is shaped whole, every time.
class LineGlyphs {
public:
    explicit LineGlyphs(const QFont& font);

    // The glyphs with the line's top at y = 0; `ascent` receives the baseline's distance from it.
    QList<QGlyphRun> glyphs(const QString& text, qreal* ascent);

    // One glyph put in place of another.
    struct Swap {
        qsizetype run;
        qsizetype index;
        quint32 before;
        quint32 after;
    };
    // Makes `runs`, the glyphs made last (of `before`), those of `text` where only digits changed and
    // every digit moves the pen alike: the changed digits' glyphs are swapped and every other glyph
    // stays. False, and nothing changed, where the line has to be made anew.
    bool swapDigits(QList<QGlyphRun>& runs, const QString& before, const QString& text, QList<Swap>* swaps);

private:
    struct Piece {
        QList<QGlyphRun> runs;
        qreal ascent = 0;
        qreal advance = 0;
    };

    Piece piece(const QString& text, bool digits);
    Piece shapedPiece(const QString& text) const;

    QFont m_font;
    DigitRun m_digits;
    QHash<QString, Piece> m_words; // the pieces between numbers, as shaped
    // Of the line made last: for each character of its text, the run and the place in it of its
    // glyph, where it was put together from digits; -1 for the others.
    QString m_made;
    QList<std::pair<qsizetype, qsizetype>> m_places;
};
