#pragma once

#include "update/AppBundleName.h"
#include "update/UpdateFeed.h"
#include "updatewindow/UpdateServices.h"
#include "updatewindow/UpdateWindow.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// What opens the update window: the automatic offer of a version the daily check found, the
// manual check, and the update code's part in every launch. Main thread.
class UpdatePrompt {
public:
    // Shows a request in the update window.
    using Present = std::function<void(const UpdateWindow::Request&)>;
    // The automatic road: prepares the feed's archive for the replacement at the end.
    using Prepare = std::function<void(const UpdateFeed::Feed& feed, const QString& currentVersion)>;

    struct Services {
        UpdateServices update;
        Present present;              // empty: the update window (one at a time)
        Prepare prepare;              // empty: the installer's prepareForQuit
        AppBundleName::Services name; // the renaming of the application folder
    };

    explicit UpdatePrompt(Services services);

    const UpdateServices& services() const { return m_services.update; }
    // The update window on screen, if the prompt shows its own.
    UpdateWindow::Frame* currentWindow() const { return m_host ? m_host->current() : nullptr; }

    // The automatic offer of a version the daily check found; false when it is dropped at once.
    bool offer(const QString& appName, const QString& currentVersion, const QString& latest, const QUrl& url);
    // The manual check; it always ends in the update window.
    void checkNow(const QString& appName, const QString& currentVersion, const UpdateFeed::Source& source);

    // The first step of every launch; true when the launch must stop (the application folder is
    // being renamed and the application quits).
    bool beginLaunch();
    // Records the launched version and, when it grew, says 0.8 seconds later that the update is done.
    void noteLaunchedVersion();
    void showCompleted(const QString& version) const;

private:
    void offerFetched(const QString& appName, const QString& currentVersion, const UpdateFeed::Feed& base,
                      const QUrl& feedURL, const std::optional<UpdateFeed::Feed>& fetched);

    Services m_services;
    std::unique_ptr<UpdateWindow::Host> m_host;
    AppBundleName m_name;
    // What an answer that arrives after the prompt has gone finds expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
