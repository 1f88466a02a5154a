#pragma once

#include "updatewindow/UpdatePrompt.h"

// The application's update objects with the system's own collaborators: the update window's
// prompt, fed by the shared daily check. Made once, on the main thread, at the first launch step.
class AppUpdates {
public:
    static AppUpdates& shared();

    UpdatePrompt& prompt() { return m_prompt; }

    // How the update pages open: as every other page, which tells the user the address when
    // nothing opens it.
    static UpdateUrls::Opener pageOpener();

private:
    AppUpdates();

    UpdatePrompt m_prompt;
};
