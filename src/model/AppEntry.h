#pragma once

#include <QCollator>
#include <QList>
#include <QString>

class RunningApps;
struct RunningApp;

// One running application offered for a run that lasts while it keeps running.
struct AppEntry {
    qint32 pid = 0;
    QString name;

    bool operator==(const AppEntry&) const = default;

    // The regular applications of `apps` other than this one, sorted by name the way a file manager
    // sorts (case-insensitive, numbers by value, the user's locale); equal names keep the system's
    // order.
    static QList<AppEntry> list(const RunningApps& apps);
    // Compares application names the way list() orders them.
    static QCollator nameCollator();
    // Its localized name, or "PID " and the process id when it has none.
    static QString nameOf(const RunningApp& app);
};
