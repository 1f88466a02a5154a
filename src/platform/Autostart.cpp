#include "platform/Autostart.h"

#include "platform/RegularFile.h"
#include "platform/SystemLog.h"
#include "platform/WholeFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

// An entry is a few lines; anything larger is not ours to read.
constexpr qint64 entryLimit = 1024 * 1024;

const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");

bool needsQuotes(const QString& word)
{
    if (word.isEmpty())
        return true;
    for (const QChar c : word) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString quoteWord(const QString& word, bool always)
{
    const bool quoted = always || needsQuotes(word);
    QString out;
    if (quoted)
        out += QLatin1Char('"');
    for (const QChar c : word) {
        if (quoted &&
            (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    if (quoted)
        out += QLatin1Char('"');
    return out;
}

// The entry is off when it says Hidden=true or the desktop's own switch is false. QSettings would
// mangle a desktop file's escapes, so the few lines are read by hand.
bool switchedOff(const QByteArray& content)
{
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return true;
    }
    return false;
}

} // namespace

namespace Autostart {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString entryPath()
{
    return folder() + QStringLiteral("/") + QLatin1String(entryId) + QStringLiteral(".desktop");
}

bool isEnabled()
{
    const RegularFile::Content entry = RegularFile::read(entryPath(), entryLimit, /*folderIsAbsent=*/true);
    if (entry.state == RegularFile::State::unreadable)
        SystemLog::write(QStringLiteral("Tavrel: ログイン項目のファイルを読めませんでした: ") + entry.why);
    return entry.state == RegularFile::State::ok && !switchedOff(entry.data);
}

std::optional<QString> install(const QString& name, const QStringList& command)
{
    QDir().mkpath(folder()); // a folder that cannot be made fails the write below, with its reason
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapeValue(name) +
                         QStringLiteral("\nExec=") + execLine(command) +
                         QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // Written whole beside the entry and renamed over it: a link in its place is replaced, not followed.
    return WholeFile::write(entryPath(), text.toUtf8(), 0644);
}

std::optional<QString> remove()
{
    QFile file(entryPath());
    if (!file.exists() || file.remove())
        return std::nullopt;
    return file.errorString();
}

bool openFolder()
{
    QDir().mkpath(folder());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder()));
}

QString execLine(const QStringList& command)
{
    QStringList words;
    for (qsizetype i = 0; i < command.size(); ++i)
        words << quoteWord(command[i], i == 0);
    return escapeValue(words.join(QLatin1Char(' ')));
}

QString escapeValue(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

} // namespace Autostart
