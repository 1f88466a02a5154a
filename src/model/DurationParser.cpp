/*
 * Reduces typed text to lower case without spaces and with the units h, m and s, then tries three
 * readings in order: a word for an endless run, bare digits as minutes, and groups of a number and
 * a unit. Overflow at any step makes the text unreadable instead of giving a wrapped number.
 */
#include "model/DurationParser.h"

#include <QStringList>

#include <limits>

namespace {

QString normalise(const QString& text)
{
    QString s = text.toLower();
    s.remove(QChar(0x0020));
    s.remove(QChar(0x3000));
    // The longer word goes first: replacing 時 before it would turn "1時間" into "1h間", which
    // parseGroups refuses.
    s.replace(QStringLiteral("時間"), QStringLiteral("h"));
    s.replace(QStringLiteral("時"), QStringLiteral("h"));
    s.replace(QStringLiteral("分"), QStringLiteral("m"));
    s.replace(QStringLiteral("秒"), QStringLiteral("s"));
    return s;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool addChecked(qint64 a, qint64 b, qint64& out)
{
    // The builtin returns true on overflow and still stores the wrapped result, so callers must
    // not use out after false.
    return !__builtin_add_overflow(a, b, &out);
}

bool mulChecked(qint64 a, qint64 b, qint64& out)
{
    return !__builtin_mul_overflow(a, b, &out);
}

// Decimal digits into a 64-bit number, refusing overflow.
std::optional<qint64> readNumber(QStringView digits)
{
    qint64 value = 0;
    for (QChar c : digits) {
        if (!mulChecked(value, 10, value) || !addChecked(value, c.unicode() - '0', value))
            return std::nullopt;
    }
    return value;
}

std::optional<qint64> unitSeconds(QChar unit)
{
    switch (unit.unicode()) {
    case 'h':
        return 3600;
    case 'm':
        return 60;
    case 's':
        return 1;
    default:
        return std::nullopt;
    }
}

std::optional<qint64> parseGroups(const QString& s)
{
    qint64 total = 0;
    qsizetype i = 0;
    // Each pass takes one number and its unit: "1h30m" adds 3600 and 1800 to give 5400. Units may
    // repeat or come in any order.
    while (i < s.size()) {
        const qsizetype start = i;
        while (i < s.size() && isAsciiDigit(s[i]))
            ++i;
        if (i == start || i == s.size())
            return std::nullopt; // a unit without digits, or digits without a unit
        const auto number = readNumber(QStringView(s).mid(start, i - start));
        const auto unit = unitSeconds(s[i]);
        ++i;
        qint64 part = 0;
        if (!number || !unit || !mulChecked(*number, *unit, part) || !addChecked(total, part, total))
            return std::nullopt;
    }
    // A sum of zero, as from "0m", is refused here because the caller would take 0 for a run
    // without end.
    if (total < 1)
        return std::nullopt;
    return total;
}

} // namespace

namespace DurationParser {

std::optional<qint64> parse(const QString& text)
{
    const QString s = normalise(text);
    static const QStringList endless = {
        QString(),
        QStringLiteral("0"),
        QStringLiteral("inf"),
        QStringLiteral("infinite"),
        QStringLiteral("unlimited"),
        QStringLiteral("forever"),
        QStringLiteral("none"),
        QStringLiteral("no"),
        QStringLiteral("max"),
        QStringLiteral("無制限"),
    };
    if (endless.contains(s))
        return 0;
    // Empty text was already caught by the endless list; all_of would accept it. "90" becomes 5400
    // seconds.
    if (std::all_of(s.begin(), s.end(), isAsciiDigit)) {
        const auto minutes = readNumber(s);
        qint64 seconds = 0;
        if (!minutes || !mulChecked(*minutes, 60, seconds))
            return std::nullopt;
        return seconds;
    }
    return parseGroups(s);
}

} // namespace DurationParser
