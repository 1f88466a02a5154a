#include "ui/SubmitField.h"

#include <QKeyEvent>

namespace {

bool isSubmitKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

SubmitField::SubmitField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::returnPressed, this, &SubmitField::submitted);
}

bool SubmitField::event(QEvent* event)
{
    // Accepting the override keeps the default button's shortcut from taking the key first.
    if (event->type() == QEvent::ShortcutOverride && isSubmitKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}
