#pragma once

// Whether the application runs as a Wayland client, where it cannot know where its windows lie on
// the output and the compositor decides their states.
bool onWayland();
