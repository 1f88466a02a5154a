#include "model/AppEntry.h"

#include "platform/RunningApps.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace {

// Under the C locale a collator compares plain code points and ignores numbers; the texts are then
// ordered as the Japanese interface would order them.
QLocale sortLocale()
{
    const QLocale user;
    return user.language() == QLocale::C ? QLocale(QLocale::Japanese, QLocale::Japan) : user;
}

} // namespace

QString AppEntry::nameOf(const RunningApp& app)
{
    return app.name.value_or(QStringLiteral("PID ") + QString::number(app.pid));
}

QCollator AppEntry::nameCollator()
{
    QCollator collator{sortLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

QList<AppEntry> AppEntry::list(const RunningApps& apps)
{
    const qint64 self = QCoreApplication::applicationPid();
    QList<AppEntry> entries;
    for (const RunningApp& app : apps.applications()) {
        if (app.regular && app.pid != self)
            entries.append({app.pid, nameOf(app)});
    }
    const QCollator collator = nameCollator();
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const AppEntry& a, const AppEntry& b) { return collator.compare(a.name, b.name) < 0; });
    return entries;
}
