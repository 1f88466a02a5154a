#pragma once

#include "updatewindow/UpdatePrompt.h"

// The application's update objects with the system's own collaborators: the update window's
// prompt, fed by the shared daily check. Made once, on the main thread, at the first launch step.
class AppUpdates {
public:
    static AppUpdates& shared();

    UpdatePrompt& prompt() { return m_prompt; }

private:
    AppUpdates();

    UpdatePrompt m_prompt;
};
