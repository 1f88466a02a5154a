#include "shell/FieldUndo.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace FieldUndo {

namespace {

// A spin box and an editable combo box keep the focus themselves and hand the keys to their line.
QLineEdit* lineOf(QWidget* focus)
{
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return line;
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(focus))
        return focus->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

bool documentHas(const QTextDocument* document, bool readOnly, Step step)
{
    if (readOnly || !document || !document->isUndoRedoEnabled())
        return false;
    return step == Step::undo ? document->isUndoAvailable() : document->isRedoAvailable();
}

} // namespace

QWidget* owner(QWidget* focus, Step step)
{
    if (!focus)
        return nullptr;
    // A read-only line reports no step of its own.
    if (QLineEdit* line = lineOf(focus))
        return (step == Step::undo ? line->isUndoAvailable() : line->isRedoAvailable()) ? line : nullptr;
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return documentHas(text->document(), text->isReadOnly(), step) ? text : nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return documentHas(plain->document(), plain->isReadOnly(), step) ? plain : nullptr;
    return nullptr;
}

} // namespace FieldUndo
