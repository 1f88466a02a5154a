#pragma once

#include <functional>

class QWidget;

// Hands each top-level widget window to `shown` every time it is shown, for as long as the
// application runs: for what a window gets as it first appears.
namespace ShownWindows {

void watch(std::function<void(QWidget& window)> shown);

} // namespace ShownWindows
