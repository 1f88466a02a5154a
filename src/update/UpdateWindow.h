#pragma once

#include "update/UpdateModel.h"
#include "update/UpdatePrompt.h"

#include <functional>
#include <optional>

// The window that offers a version, or answers the manual check. Until the window exists, showing
// it only notes what it would show.
namespace UpdateWindow {

struct Request {
    QString appName;
    QString currentVersion;
    UpdatePrompt::Feed feed;
    std::optional<UpdatePrompt::Source> source;
    UpdateModel::Phase phase;
    bool operator==(const Request&) const = default;
};

// Main thread; replaces an open update window by a new one in the given phase.
void show(const QString& appName, const QString& currentVersion, const UpdatePrompt::Feed& feed,
          const std::optional<UpdatePrompt::Source>& source, const UpdateModel::Phase& phase);

// Tests see every request instead; an empty presenter goes back to the window.
using Presenter = std::function<void(const Request&)>;
void setPresenterForTesting(Presenter presenter);

} // namespace UpdateWindow
