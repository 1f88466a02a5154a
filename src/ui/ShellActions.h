#pragma once

#include <functional>

// Actions that views send to the application shell, which answers them (the settings window, …).
// Unanswered actions do nothing, except quit, which then asks Qt to quit as the Quit menu item does.
namespace ShellActions {

void setShowSettings(std::function<void()> handler);
void showSettings();

// The application's terminate request; the shell decides whether quitting must wait.
void setQuit(std::function<void()> handler);
void quit();

} // namespace ShellActions
