#pragma once

class QWidget;

// Typing that a text field undoes and redoes by itself, before the steps of its window.
namespace FieldUndo {

enum class Step { undo, redo };

// The text control of the focused widget that has typing of its own to take the step back or
// forward (the widget itself, or the line of a spin box or combo box); none when the step
// belongs to the window.
QWidget* owner(QWidget* focus, Step step);

} // namespace FieldUndo
