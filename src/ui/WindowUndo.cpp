/*
 * Finds an undo stack among a window's direct children only, so a stack nested deeper in it is not
 * returned.
 */
#include "ui/WindowUndo.h"

#include <QApplication>
#include <QUndoStack>
#include <QWidget>

namespace WindowUndo {

QUndoStack* of(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return window ? window->findChild<QUndoStack*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QUndoStack* active()
{
    return of(QApplication::activeWindow());
}

} // namespace WindowUndo
