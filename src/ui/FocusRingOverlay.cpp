/*
 * Lays a see-through child over the view and keeps it in step with the view's focus and size by
 * filtering the view's events. The view itself needs no code for this: follow() sets the place,
 * visibility and stacking, and painting adds just the ring.
 */
#include "ui/FocusRingOverlay.h"

#include "ui/FocusOutline.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>

FocusRingOverlay* FocusRingOverlay::attach(QWidget& view)
{
    return new FocusRingOverlay(view);
}

FocusRingOverlay::FocusRingOverlay(QWidget& view) : QWidget(&view), m_view(view)
{
    // Clicks and wheel turns go through to the view below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    view.installEventFilter(this);
}

// Shown only while the view has the focus, over all of it, and above the children it adds later.
void FocusRingOverlay::follow()
{
    setGeometry(m_view.rect());
    setVisible(m_view.hasFocus());
    raise();
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_view) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            // Qt has already updated the view's focus and size when it sends these events, so
            // follow() reads them from the view.
            follow();
            break;
        default:
            break;
        }
    }
    // The base class does not consume the event, so the view still handles it.
    return QWidget::eventFilter(watched, event);
}

void FocusRingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FocusOutline::paint(painter, QRectF(rect()), Theme::radius, false);
}
