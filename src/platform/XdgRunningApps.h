#pragma once

#include "platform/DesktopEntry.h"
#include "platform/RunningApps.h"

#include <QHash>
#include <QStringList>

// The running applications on Linux: the user's processes matched to the application entries of the
// XDG data folders. A process matches the entry that launched it (GIO_LAUNCHED_DESKTOP_FILE with its
// own pid), else the entry whose program has the name of its executable, its first argument or, for
// an interpreter, its script. Children of a matched process that match the same entry are the same
// application and are left out.
class XdgRunningApps : public RunningApps {
public:
    XdgRunningApps(); // /proc, the XDG application folders, this user
    XdgRunningApps(QString procRoot, QStringList applicationDirs, quint32 uid);

    QList<RunningApp> applications() const override;

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications.
    static QStringList defaultApplicationDirs();

private:
    struct Index {
        QHash<QString, DesktopEntry> entries;  // by id; the first folder that has an id wins
        QHash<QString, QStringList> byProgram; // program file name -> ids in folder order
        std::optional<QString> lookup(const QString& program) const;
    };

    Index readEntries() const;
    std::optional<QString> match(const Index& index, qint32 pid) const;
    std::optional<QString> launchedBy(const Index& index, qint32 pid) const;
    QStringList programNames(qint32 pid) const;

    QString m_procRoot;
    QStringList m_applicationDirs;
    quint32 m_uid = 0;
};
