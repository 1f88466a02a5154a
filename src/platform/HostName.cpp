/*
 * Finds the name to show for this computer. pretty() hands the bytes of machine-info to
 * prettyFromMachineInfo(), which picks the line and strips its quoting; an unreadable file, a
 * missing key and an empty value all lead to the host name.
 */
#include "platform/HostName.h"

#include <QFile>
#include <QSysInfo>

namespace {

// Undoes the shell quoting that machine-info allows: one pair of outer quotes, backslash escapes.
QString unquote(const QString& raw)
{
    QString value = raw;
    // The size check keeps a lone quote, both first and last character, from counting as a pair.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The character after a backslash is taken as it is, so Lab \"A\" becomes Lab "A"; a
        // backslash at the end stays.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

} // namespace

namespace HostName {

QString prettyFromMachineInfo(const QByteArray& text)
{
    const QString prefix = QStringLiteral("PRETTY_HOSTNAME=");
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // The first matching line decides, even when its value is empty.
        if (trimmed.startsWith(prefix))
            return unquote(trimmed.mid(prefix.size())).trimmed();
    }
    return {};
}

QString pretty()
{
    QFile file(QStringLiteral("/etc/machine-info"));
    if (file.open(QIODevice::ReadOnly)) {
        const QString name = prettyFromMachineInfo(file.readAll());
        if (!name.isEmpty())
            return name;
    }
    return QSysInfo::machineHostName();
}

} // namespace HostName
