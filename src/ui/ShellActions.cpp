#include "ui/ShellActions.h"

namespace {

std::function<void()>& showSettingsHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

namespace ShellActions {

void setShowSettings(std::function<void()> handler)
{
    showSettingsHandler() = std::move(handler);
}

void showSettings()
{
    if (showSettingsHandler())
        showSettingsHandler()();
}

} // namespace ShellActions
