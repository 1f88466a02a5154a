#pragma once

#include <QList>
#include <QString>

// One logind inhibitor lock, as ListInhibitors gives it.
struct Inhibitor {
    QString what; // "idle", "sleep", "handle-lid-switch", … joined by ":"
    QString who;  // the holder's name: the application's locks say "Tavrel app"
    QString why;  // the application's locks carry their assertion type here
    QString mode; // "block" or "delay"
    uint uid = 0;
    uint pid = 0;
};

// The lines of "pmset -g assertions": one per blocking lock, with "pid N(name)", the type and
// `named: "who"`. Names of processes come from <procRoot>/<pid>/comm.
QString assertionsText(const QList<Inhibitor>& inhibitors, const QString& procRoot);
