/*
 * Turns a .desktop file into the name, icon, flags and program names of an application. read()
 * takes the raw pairs from mainGroup(), undoes their string escapes, splits Exec with execWords()
 * and lets execProgram() look behind env and interpreters for the program that matters. The order
 * counts: string escapes must come off before the quoting of Exec is parsed, because a backslash
 * can belong to either layer. Nothing is cached, so each read() opens the file again.
 */
#include "platform/DesktopEntry.h"

#include "platform/RegularFile.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace {

// \s \n \t \r \\ of string values; any other backslash stays as written.
QString unescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += c;
            out += value[i];
            break;
        }
    }
    return out;
}

// The key=value pairs of the "[Desktop Entry]" group; blanks around "=" are ignored.
std::optional<QHash<QString, QString>> mainGroup(const QString& path)
{
    // Any program may put a FIFO or a link to a device under a launcher's name: read without blocking.
    const RegularFile::Opened opened = RegularFile::open(path);
    if (opened.state == RegularFile::State::unreadable)
        SystemLog::write(QStringLiteral("Tavrel: ") + path + QStringLiteral(" を読めませんでした: ") + opened.why);
    // States other than unreadable end here without a log line.
    if (opened.state != RegularFile::State::ok)
        return std::nullopt;
    // Stateless makes a sequence that is cut off at the end an error instead of the start of a
    // next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The limit of 1 MiB bounds the memory one file can take; text beyond it is ignored.
    const QString text = decoder.decode(opened.file->read(1024 * 1024));
    if (decoder.hasError())
        return std::nullopt;
    QHash<QString, QString> values;
    bool inGroup = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Later groups, such as those of desktop actions, have Name and Exec keys of their
            // own, so reading stops at the next header.
            if (inGroup)
                break;
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips pairs ahead of the main group, lines without "=" and lines with nothing before it.
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of duplicate keys wins.
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    // An empty main group still gives an empty table; nullopt here means that its header never
    // came.
    if (!inGroup && values.isEmpty())
        return std::nullopt;
    return values;
}

bool isTrue(const QHash<QString, QString>& values, const char* key)
{
    // Only the exact text "true" counts; a missing key, "True" and "1" are all false.
    return values.value(QLatin1String(key)) == QLatin1String("true");
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The program an Exec line really runs: behind env and its assignments, behind a launcher the
// first word that is not an option (the script).
QString execProgram(const QStringList& words)
{
    // For "env A=1 /usr/bin/python3 -u /opt/x/main.py" i moves past env and the assignment to
    // python3, which is a launcher, so the result is "main.py". A line with nothing behind env
    // gives an empty string.
    qsizetype i = 0;
    if (i < words.size() && fileName(words[i]) == QLatin1String("env")) {
        ++i;
        while (i < words.size() && (words[i].startsWith(QLatin1Char('-')) || words[i].contains(QLatin1Char('='))))
            ++i;
    }
    if (i >= words.size())
        return {};
    const QString program = fileName(words[i]);
    if (!DesktopEntry::isLauncher(program))
        return program;
    // mid(i) puts the launcher first, where scriptWord() expects it.
    return fileName(DesktopEntry::scriptWord(words.mid(i)));
}

} // namespace

// Scans once with two flags: quoted between double quotes, inWord once a word has begun. Quotes
// may open inside a word, so a"b c" is the single word "ab c". A backslash escapes only within
// quotes, and an unclosed quote runs to the end of the text. Field codes such as %U come back as
// ordinary words.
QStringList DesktopEntry::execWords(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec[++i];
            else
                word += c;
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        // Set apart from the content of word, so that "" still yields an empty argument.
        inWord = true;
        if (c == QLatin1Char('"'))
            quoted = true;
        else
            word += c;
    }
    if (inWord)
        words << word;
    return words;
}

QString DesktopEntry::scriptWord(const QStringList& words)
{
    // Index 0 is the launcher itself. "python3 -u main.py" gives "main.py"; options alone give an
    // empty string.
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i] == QLatin1String("-c"))
            return {}; // a command text, not a script
        if (!words[i].startsWith(QLatin1Char('-')))
            return words[i];
    }
    return {};
}

bool DesktopEntry::isLauncher(const QString& name)
{
    static const QStringList exact{QStringLiteral("sh"),  QStringLiteral("bash"),        QStringLiteral("dash"),
                                   QStringLiteral("zsh"), QStringLiteral("env"),         QStringLiteral("node"),
                                   QStringLiteral("gjs"), QStringLiteral("gjs-console"), QStringLiteral("flatpak")};
    // Interpreters often carry a version in their file name, as in "python3.12", so these match by
    // prefix. The names above must match whole, or "sh" would also take "shotwell".
    static const QStringList prefixes{QStringLiteral("python"), QStringLiteral("perl"), QStringLiteral("ruby")};
    if (exact.contains(name))
        return true;
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return name.startsWith(p); });
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& id)
{
    const auto values = mainGroup(path);
    if (!values || values->value(QStringLiteral("Type")) != QLatin1String("Application"))
        return std::nullopt;
    DesktopEntry e;
    e.id = id;
    for (const char* key : {"Name[ja]", "Name"}) {
        // An empty Name[ja] falls through to Name; when neither has text, name stays absent.
        if (const auto it = values->constFind(QLatin1String(key)); it != values->constEnd() && !it->isEmpty()) {
            e.name = unescape(*it);
            break;
        }
    }
    e.icon = unescape(values->value(QStringLiteral("Icon")));
    e.hidden = isTrue(*values, "Hidden");
    e.shown = !isTrue(*values, "NoDisplay") && !isTrue(*values, "Terminal");
    // In the file "a\\$b" with its quotes first becomes "a\$b" and then the word a$b. The program
    // is empty when a shell runs a command text, and then nothing is added.
    const QString program = execProgram(execWords(unescape(values->value(QStringLiteral("Exec")))));
    if (!program.isEmpty())
        e.programs << program;
    const QString tryExec = fileName(unescape(values->value(QStringLiteral("TryExec"))));
    // A launcher's name would fit unrelated processes, and a name that Exec already gave must not
    // be listed twice.
    if (!tryExec.isEmpty() && !isLauncher(tryExec) && !e.programs.contains(tryExec))
        e.programs << tryExec;
    return e;
}
