#pragma once

#include <QObject>
#include <QPointer>

class QAction;

// The keys of the Edit menu's undo and redo items. A text field takes them for itself, even with
// nothing of its own to undo; they then reach the items, which undo the window's steps, also while
// the menu bar is hidden with the main window. A field with typing of its own to undo (or redo)
// keeps the key. Main thread only.
class UndoKeys : public QObject {
    Q_OBJECT

public:
    UndoKeys(QAction* undo, QAction* redo, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAction> m_undo;
    QPointer<QAction> m_redo;
};
