/*
 * Keeps one handler per action in a function-local static, created on first use, so setting one
 * does not depend on the initialisation order of globals. Setting again replaces the handler; an
 * empty function removes it.
 */
#include "ui/ShellActions.h"

#include <QCoreApplication>

namespace {

std::function<void()>& showSettingsHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::function<void()>& quitHandler()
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

void setQuit(std::function<void()> handler)
{
    quitHandler() = std::move(handler);
}

void quit()
{
    if (quitHandler()) {
        quitHandler()();
        // A set handler replaces Qt's quit entirely, so it can delay it.
        return;
    }
    QCoreApplication::quit();
}

} // namespace ShellActions
