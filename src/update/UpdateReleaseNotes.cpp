/*
 * Turns a release-notes text into the list of versions between two bounds. parse walks the trimmed
 * lines with one open section at a time: a "## " heading closes the section before it and may open
 * another, and bullet lines add to the open one. The bounds are applied when a section closes, and
 * the kept ones are sorted at the end.
 */
#include "update/UpdateReleaseNotes.h"

#include "update/UpdateVersion.h"

#include <algorithm>
#include <optional>

namespace {

struct Section {
    QString version;
    QString date;
    QStringList items;
};

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B) || c == QChar(0x0C) ||
           c == QChar(0x85) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// "\r\n" yields an extra empty line, which parse passes over. The last line is added even without
// a break after it.
QStringList lines(const QString& text)
{
    QStringList result;
    QString line;
    for (const QChar c : text) {
        if (!isLineBreak(c)) {
            line += c;
            continue;
        }
        result << line;
        line.clear();
    }
    result << line;
    return result;
}

// Spaces of every kind at both ends (QString::trimmed knows only some of them).
QString trimmed(const QString& line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && line[start].isSpace())
        ++start;
    while (end > start && line[end - 1].isSpace())
        --end;
    return line.mid(start, end - start);
}

// Takes the dots and digits at the start: "1.22（2025年3月）" gives "1.22", "Plans" gives an empty
// text. isNumber also accepts digits outside ASCII, but the comparison reads a piece with such
// digits as 0.
QString leadingVersion(const QString& rest)
{
    qsizetype n = 0;
    while (n < rest.size() && (rest[n] == QLatin1Char('.') || rest[n].isNumber()))
        ++n;
    return rest.left(n);
}

// Either kind of bracket opens or closes. In "1.22（2025年3月）" open is 4 and close is 12, so the 7
// characters between them are returned. Without a closing bracket the rest of the line is the
// date.
QString dateIn(const QString& rest)
{
    qsizetype open = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == QChar(0xFF08) || rest[i] == QLatin1Char('(')) {
            open = i;
            break;
        }
    }
    if (open < 0)
        return {};
    qsizetype close = open + 1;
    while (close < rest.size() && rest[close] != QChar(0xFF09) && rest[close] != QLatin1Char(')'))
        ++close;
    return rest.mid(open + 1, close - open - 1);
}

QString change(const QString& line)
{
    // Drops the two-character bullet mark; then "**Fast** `open`" becomes "Fast open".
    QString text = line.mid(2);
    text.remove(QStringLiteral("**"));
    text.remove(QLatin1Char('`'));
    return text;
}

} // namespace

namespace UpdateReleaseNotes {

QList<UpdateReleaseNote> parse(const QString& text, const QString& after, const QString& upTo)
{
    QList<UpdateReleaseNote> kept;
    std::optional<Section> current;
    // Bounds: with after 1.20 and upTo 1.22, sections 1.21 and 1.22 stay and 1.20 goes. The
    // section is reset even when it is not kept.
    const auto close = [&] {
        if (current && UpdateVersion::isNewer(current->version, after) &&
            !UpdateVersion::isNewer(current->version, upTo))
            kept << UpdateReleaseNote{QUuid::createUuid(), current->version, current->date, current->items};
        current.reset();
    };
    for (const QString& raw : lines(text)) {
        const QString line = trimmed(raw);
        // "### " does not match, so a subheading leaves the section open.
        if (line.startsWith(QStringLiteral("## "))) {
            close();
            const QString rest = line.mid(3);
            const QString version = leadingVersion(rest);
            // A heading without a version opens nothing, and the bullets under it are dropped.
            if (!version.isEmpty())
                current = Section{version, dateIn(rest), {}};
            continue;
        }
        if (current && (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* "))))
            current->items << change(line);
    }
    // No heading follows the last section, so it is closed here.
    close();
    std::stable_sort(kept.begin(), kept.end(), [](const UpdateReleaseNote& a, const UpdateReleaseNote& b) {
        return UpdateVersion::isNewer(a.version, b.version);
    });
    return kept;
}

} // namespace UpdateReleaseNotes
