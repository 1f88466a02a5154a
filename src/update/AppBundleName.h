#pragma once

#include "update/ProcessLock.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Keeps the application folder's file name equal to the name it declares: a folder in /opt or
// ~/Applications that arrived as "Tavrel 2.app" is renamed to "Tavrel.app" by a detached script
// after the application has quit, and the script opens it again.
class AppBundleName {
public:
    struct Services {
        int waitTries = 300; // of 0.2 seconds for the lock: about a minute
        // Asks the application to quit; empty: the application's own quit.
        std::function<void()> terminate;
        // Holds the lock the script waits on; empty: one of its own.
        std::shared_ptr<ProcessLock::Keeper> locks;
        // The time of an attempt, which may come once in ten minutes; empty: now.
        std::function<QDateTime()> clock;
    };

    AppBundleName();
    explicit AppBundleName(Services services);

    // "CFBundleName" of Contents/Info.plist, read from disk now, followed by ".app"; none without a
    // name.
    static std::optional<QString> expectedFileName();

    // The first step of a launch. True when the renaming script was started and the application is
    // about to quit: the launch must go no further.
    bool fixIfNeeded();

    // The script as /bin/sh runs it: lock, source, destination, relaunch ("1" or "0"), tries.
    static const char* renamingScript();

private:
    std::optional<QString> holdLock(QString* error);
    bool startScript(const QString& lock, const QString& src, const QString& dest, QString* error) const;

    Services m_services;
};
