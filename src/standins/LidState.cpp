/*
 * Recognises the supported query, reads the kernel's lid files and formats the answer. The state
 * travels as an optional bool, where an empty value means unknown and leads to empty output.
 */
#include "standins/LidState.h"

#include <QDir>
#include <QFile>

namespace LidState {

bool isClamshellQuery(const QStringList& args)
{
    return args == QStringList{QStringLiteral("-r"), QStringLiteral("-k"), QStringLiteral("AppleClamshellState"),
                               QStringLiteral("-d"), QStringLiteral("4")};
}

std::optional<bool> fromProc(const QString& procRoot)
{
    const QDir lids(procRoot + QStringLiteral("/acpi/button/lid"));
    std::optional<bool> closed;
    // A closed lid decides at once, while an open one is only remembered: with "open" then
    // "closed" the result is true. Unreadable files and other words are passed over.
    for (const QString& name : lids.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile file(lids.filePath(name) + QStringLiteral("/state"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "state:      closed"
        const QString state = QString::fromUtf8(file.readAll()).section(QLatin1Char(':'), 1).trimmed();
        if (state == QStringLiteral("closed"))
            return true;
        if (state == QStringLiteral("open"))
            closed = false;
    }
    return closed;
}

QString clamshellText(std::optional<bool> closed)
{
    if (!closed)
        return {};
    return QStringLiteral("  \"AppleClamshellState\" = ") + (*closed ? QStringLiteral("Yes") : QStringLiteral("No")) +
           QLatin1Char('\n');
}

} // namespace LidState
