#pragma once

#include <QtGlobal>

// Metrics of the main window, in device-independent pixels.
namespace Layout {

inline constexpr int windowWidth = 600;    // the root view; views rendered for tests use it too
inline constexpr int windowHeight = 640;   // the most a screen asks for; its middle scrolls beyond
inline constexpr int margin = 22;          // outer padding of screens and sheets
inline constexpr int labelWidth = 112;     // the label column of the setup screen
inline constexpr int infoLabelWidth = 116; // the label column of the running screen's readings

} // namespace Layout
