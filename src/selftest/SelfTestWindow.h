#pragma once

class QWidget;
class SelfTestState;

// The self-test's results window. It offers minimise and close on every desktop; a close only hides
// it, and the self-test runs on to its end.
namespace SelfTestWindow {

QWidget* open(SelfTestState& state);

} // namespace SelfTestWindow
