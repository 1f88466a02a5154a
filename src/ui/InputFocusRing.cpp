/*
 * Lays a transparent overlay over the field's window, sized to the field plus a margin, and
 * strokes a rounded outline on it while the field has focus. An event filter on the field and its
 * ancestors up to the window feeds the ring: moves, resizes, shows and hides go to follow(), focus
 * changes only repaint. A change of parent rebuilds the list of watched widgets first, because the
 * chain of ancestors is then a different one.
 */
#include "ui/InputFocusRing.h"

#include "ui/AppearanceState.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int outset = 3;
constexpr qreal lineWidth = 2;
// Between the field's border and its text, so the caret never covers the first glyph.
constexpr int fieldPadding = 6;

// The rounded-border field: the corner radius of the ring around it and room inside its border.
void styleField(QLineEdit* field)
{
    // The colours are written into the sheet as fixed strings, so it has to be built again after
    // an appearance change. The 1px border counts towards fieldPadding, which leaves 6 - 1 = 5px
    // for the padding.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: %2px; padding: 2px %3px;"
                       " background: %4; }"
                       "QLineEdit:disabled { color: %5; }")
            .arg(Theme::line().now().name(QColor::HexArgb))
            .arg(Theme::radius)
            .arg(fieldPadding - 1)
            .arg(Theme::ground().now().name(QColor::HexArgb), Theme::sub().now().name(QColor::HexArgb)));
}

void giveFieldLook(QWidget* widget)
{
    auto* field = qobject_cast<QLineEdit*>(widget);
    if (!field)
        return;
    styleField(field);
    // The field is the connection's context object, so the connection ends with it and the lambda
    // never sees a dangling pointer.
    QObject::connect(&AppearanceState::shared(), &AppearanceState::changed, field, [field] { styleField(field); });
}

} // namespace

InputFocusRing::InputFocusRing(QWidget* field) : QWidget(field->window()), m_field(field)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    watchAncestors();
    follow();
    // The ring goes with its field.
    connect(field, &QObject::destroyed, this, &QObject::deleteLater);
}

bool InputFocusRing::isLit() const
{
    return m_field && m_field->hasFocus() && m_field->isVisible();
}

void InputFocusRing::watchAncestors()
{
    // Old filters go first, so that a former ancestor no longer moves the ring; the QPointer is
    // null for one already destroyed.
    for (const QPointer<QWidget>& watched : m_watched) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget* w = m_field; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
        // A dialog can have a parent widget too, but positions are relative to the field's own
        // window, so the walk ends there.
        if (w->isWindow())
            break;
    }
}

void InputFocusRing::follow()
{
    if (!m_field)
        return;
    // The field can move to another window. setParent() also hides the ring, and setVisible()
    // below brings it back.
    if (parentWidget() != m_field->window()) {
        setParent(m_field->window());
        watchAncestors();
    }
    const QPoint origin = m_field->mapTo(m_field->window(), QPoint(0, 0));
    // A field of 100 by 24 at (20, 10) gets a ring widget of 106 by 30 at (17, 7).
    setGeometry(QRect(origin, m_field->size()).adjusted(-outset, -outset, outset, outset));
    setVisible(m_field->isVisible());
    raise();
    update();
}

bool InputFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched == m_field)
            update();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        follow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void InputFocusRing::paintEvent(QPaintEvent*)
{
    if (!isLit())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent().now(), lineWidth));
    // A pen is centred on its path, so half its width, 1 pixel, is kept free on each side;
    // otherwise the widget's edge would cut the outer half off.
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), Theme::radius, Theme::radius);
}

InputFocusRing* inputFocusRing(QWidget* field)
{
    giveFieldLook(field);
    return new InputFocusRing(field);
}
