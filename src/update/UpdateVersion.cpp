/*
 * Compares dotted version texts number by number. Each text is split into 64-bit pieces, and the
 * first unequal pair decides.
 */
#include "update/UpdateVersion.h"

#include <QList>

namespace {

// A piece of a version: an optional sign and ASCII digits that fit 64 bits, else 0.
qint64 pieceValue(const QString& piece)
{
    const qsizetype start = (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (piece.size() == start)
        return 0;
    // toLongLong alone would accept surrounding spaces; this loop makes such a piece 0.
    for (qsizetype i = start; i < piece.size(); ++i) {
        if (piece[i] < QLatin1Char('0') || piece[i] > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    return ok ? value : 0;
}

QList<qint64> versionPieces(const QString& text)
{
    QList<qint64> pieces;
    // Skipping empty parts makes "1.2." equal to "1.2".
    for (const QString& piece : text.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        pieces << pieceValue(piece);
    return pieces;
}

} // namespace

namespace UpdateVersion {

bool isNewer(const QString& a, const QString& than)
{
    const QList<qint64> left = versionPieces(a);
    const QList<qint64> right = versionPieces(than);
    // Runs to the longer list, padding the shorter with 0: "2" against "1.9.9" is settled by 2 and
    // 1 in the first round.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace UpdateVersion
