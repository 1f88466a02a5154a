#pragma once

class QUndoStack;
class QWidget;

// Every window keeps its undo stack as a direct child of itself.
namespace WindowUndo {

// The undo stack of the widget's window; none when it has none.
QUndoStack* of(const QWidget* widget);
// The undo stack of the window the user works in; none when no window is active.
QUndoStack* active();

} // namespace WindowUndo
