#include "shell/UndoKeys.h"

#include "shell/FieldUndo.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

bool isKeyOf(const QKeyEvent* key, const QAction* item)
{
    return item && !item->shortcut().isEmpty() && QKeySequence(key->keyCombination()) == item->shortcut();
}

} // namespace

UndoKeys::UndoKeys(QAction* undo, QAction* redo, QObject* parent) : QObject(parent), m_undo(undo), m_redo(redo)
{
    qApp->installEventFilter(this);
}

// The field is asked first whether it overrides a shortcut; held back from it, the key goes to
// the menu's shortcut. A key that then reaches a widget found no shortcut to take it (the menu bar
// is hidden with its window, closed to the menu bar): it runs the item itself.
bool UndoKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QAction* item = isKeyOf(key, m_undo) ? m_undo.data() : isKeyOf(key, m_redo) ? m_redo.data() : nullptr;
    if (!item)
        return false;
    const FieldUndo::Step step = item == m_undo ? FieldUndo::Step::undo : FieldUndo::Step::redo;
    if (FieldUndo::owner(QApplication::focusWidget(), step))
        return false;
    if (type == QEvent::ShortcutOverride) {
        event->ignore();
        return true;
    }
    if (QApplication::activePopupWidget() || !item->isEnabled())
        return false;
    item->trigger();
    return true;
}
