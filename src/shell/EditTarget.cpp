/*
 * Follows window activations and presses across the application to remember the window last worked
 * in. activated() takes the new window provisionally and keeps the previous one; the first press
 * afterwards decides: on the menu it can bring the previous one back, elsewhere the pressed
 * widget's window counts. The filter only observes and lets each event through.
 */
#include "shell/EditTarget.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

EditTarget::EditTarget(QMenuBar* bar, QObject* parent)
    : QObject(parent), m_bar(bar), m_worked(QApplication::activeWindow())
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &EditTarget::activated);
    qApp->installEventFilter(this);
}

QWidget* EditTarget::window() const
{
    if (m_worked && m_worked->isVisible())
        return m_worked;
    return QApplication::activeWindow();
}

void EditTarget::activated()
{
    QWidget* active = QApplication::activeWindow();
    if (!active || active == m_worked)
        return;
    m_before = m_worked;
    m_worked = active;
    m_inputSinceActivation = false;
}

bool EditTarget::isMenuInput(const QObject* receiver) const
{
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (o == m_bar || qobject_cast<const QMenu*>(o))
            return true;
    }
    return false;
}

bool EditTarget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return false;
    // A press also passes through the native QWindow, which is no widget; the cast below needs
    // one.
    if (!watched->isWidgetType())
        return false;
    if (!isMenuInput(watched)) {
        m_worked = static_cast<QWidget*>(watched)->window();
        m_inputSinceActivation = true;
        return false;
    }
    // The menu bar's window came to the front through this very click: the user still works in
    // the window before it.
    if (!m_inputSinceActivation && m_before && m_before->isVisible() && m_worked == m_bar->window())
        m_worked = m_before;
    // Later menu presses then leave the choice alone until another activation.
    m_inputSinceActivation = true;
    return false;
}
