#pragma once

#include "update/UpdateInstaller.h"
#include "update/UpdateNetwork.h"
#include "update/UpdateTexts.h"
#include "update/UpdateUrls.h"
#include "updatewindow/UpdatePalette.h"

#include <functional>
#include <memory>
#include <optional>

// What the update window and its model work with, handed in from the top (the application's
// delegate fills in the system's own; tests hand in fakes).
struct UpdateServices {
    std::shared_ptr<UpdateInstaller> installer;
    UpdateNetwork::Config network;
    UpdateTexts texts;
    UpdateUrls::Opener opener;       // the pages
    std::function<void()> terminate; // asks the application to quit
    std::optional<UpdateTint> tint;  // the window's accent; the application sets none

    // Fills what is empty with the system's own: an installer on the same network and texts, the
    // desktop's opener, and a quit request that the application's delegate answers.
    static UpdateServices withSystemDefaults(UpdateServices services);
};
