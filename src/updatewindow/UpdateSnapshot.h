#pragma once

class UpdateModel;

// The update window rendered to an image instead of shown, for checking its look.
namespace UpdateSnapshot {

inline constexpr int delayMs = 800;

// Renders the update window of the model (which it takes) to the PNG file that
// UPDATE_PROMPT_SNAPSHOT names, in the phase of UPDATE_PROMPT_SNAPSHOT_PHASE and the appearance of
// UPDATE_PROMPT_APPEARANCE, then asks the application to quit through the model's services.
void render(UpdateModel* model);

} // namespace UpdateSnapshot
