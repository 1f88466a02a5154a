#pragma once

#include <QList>
#include <QString>

#include <optional>

// One running application: a process of this user matched to an application entry (.desktop file).
// The entry's desktop file id plays the part of a bundle identifier.
struct RunningApp {
    qint32 pid = 0;
    QString bundleId;            // desktop file id without ".desktop"
    std::optional<QString> name; // localized name; absent when the entry has none
    QString icon;                // the entry's Icon= value (theme name or path)
    bool regular = true;         // offered to the user: the entry is neither NoDisplay nor a terminal program

    bool operator==(const RunningApp&) const = default;
};

// The system's running applications, in its own order (process ids ascending), ended ones left out.
// Production wires the Linux provider once; tests give a fake.
class RunningApps {
public:
    virtual ~RunningApps() = default;

    virtual QList<RunningApp> applications() const = 0;

    // The application with that process id, or the first one with that bundle id.
    std::optional<RunningApp> byPid(qint32 pid) const;
    std::optional<RunningApp> firstWithBundleId(const QString& bundleId) const;

    static RunningApps& shared();
    static void setShared(RunningApps* apps); // not owned; nullptr goes back to the default
};
