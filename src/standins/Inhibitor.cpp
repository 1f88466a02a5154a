#include "standins/Inhibitor.h"

#include <QFile>

namespace {

// Texts come from other programs: a line break or a control character would forge a line.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

QString processName(const QString& procRoot, uint pid)
{
    QFile file(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/comm"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return oneLine(QString::fromUtf8(file.readAll()).trimmed());
}

} // namespace

QString assertionsText(const QList<Inhibitor>& inhibitors, const QString& procRoot)
{
    QString text = QStringLiteral("Assertion status system-wide:\nListed by owning process:\n");
    for (const Inhibitor& lock : inhibitors) {
        if (lock.mode != QStringLiteral("block"))
            continue; // a delay lock only postpones sleep; it does not keep the machine awake
        text += QStringLiteral("   pid ") + QString::number(lock.pid) + QLatin1Char('(') +
                processName(procRoot, lock.pid) + QStringLiteral("): [") + oneLine(lock.what) + QStringLiteral("] ") +
                oneLine(lock.why) + QStringLiteral(" named: \"") + oneLine(lock.who) + QStringLiteral("\"\n");
    }
    return text;
}
