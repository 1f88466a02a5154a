#pragma once

#include <functional>

// Actions that views send to the application shell, which answers them (the settings window, …).
// Unanswered actions do nothing.
namespace ShellActions {

void setShowSettings(std::function<void()> handler);
void showSettings();

} // namespace ShellActions
