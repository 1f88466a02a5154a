#pragma once

#include "update/UpdateFeed.h"
#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateServices.h"
#include "updatewindow/UpdateWindowFrame.h"

#include <QPointer>

#include <memory>
#include <optional>

// The one update window: it offers a version, follows its download and installation, reports a
// failure, and answers the manual check. A new offer or check replaces the open window.
namespace UpdateWindow {

struct Request {
    QString appName;
    QString currentVersion;
    UpdateFeed::Feed feed;
    std::optional<UpdateFeed::Source> source;
    UpdateModel::Phase phase;
    bool operator==(const Request&) const = default;
};

// Holds the update window on screen. Main thread.
class Host {
public:
    explicit Host(UpdateServices services);

    // Replaces an open update window by a new one in the given phase. In snapshot mode the window
    // is rendered to an image instead.
    void show(const Request& request);
    // The window on screen, if any.
    Frame* current() const { return *m_shown; }

private:
    UpdateServices m_services;
    // Shared with the window's end, which may come after the host's.
    std::shared_ptr<QPointer<Frame>> m_shown = std::make_shared<QPointer<Frame>>();
};

} // namespace UpdateWindow
