#pragma once

#include "platform/UserDefaults.h"

#include <QString>
#include <QUrl>

#include <functional>

// The update code's part in the application's start-up, and the check the user asks for.
class UpdatePrompt {
public:
    // Where a feed comes from; the application only uses its website's.
    struct Source {
        QUrl feed;
        static Source remote(const QUrl& url) { return {url}; }
    };

    // The texts of the update code go through this; the identity until the application sets it.
    static std::function<QString(const QString&)> localize;

    // A Boolean, absent = false: install a found update by itself. The settings write it.
    static constexpr const char* autoInstallKey = UserDefaults::Key::autoInstall;

    // The first step of start-up; true when the update code ends this launch (it never does on this
    // platform: the folder is not renamed). Otherwise it records the launched version and, when that
    // grew, tells the user 0.8 seconds later that the update is done.
    static bool beginLaunch();
    // Returns at once; the result window comes with the update window, so this does nothing yet.
    static void checkNow(const QString& appName, const QString& currentVersion, const Source& source);

    // The bookkeeping of beginLaunch() for a version; true when it grew since the last launch.
    static bool recordLaunch(const QString& version);
};
