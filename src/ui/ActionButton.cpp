/*
 * Draws a push button by hand from the look of its kind and a row of label parts. The setters
 * store the kind or the parts and then ask for a new layout and a repaint. The look is fetched
 * afresh for each size request and paint, and the hover flag together with Qt's enabled and down
 * states decides fill and opacity at that moment. Painting and hit testing share one rounded
 * outline.
 */
#include "ui/ActionButton.h"

#include "ui/FocusOutline.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include <cmath>

ActionButton::ActionButton(ActionKind kind, const QString& text, QWidget* parent)
    : ActionButton(kind, {LabelPart::textPart(text)}, 6, parent)
{
}

ActionButton::ActionButton(ActionKind kind, const QList<LabelPart>& parts, qreal spacing, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_parts(parts), m_spacing(spacing)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setKind(kind);
    // Called directly, since setParts would return early: m_parts already equals the parts given.
    partsChanged();
}

void ActionButton::setKind(ActionKind kind)
{
    m_kind = kind;
    setFont(ActionLook::of(kind).font);
    setFixedHeight(ActionLook::of(kind).height);
    updateGeometry();
    update();
}

void ActionButton::setParts(const QList<LabelPart>& parts)
{
    if (parts == m_parts)
        return;
    m_parts = parts;
    partsChanged();
}

void ActionButton::setLabelText(const QString& text)
{
    setParts({LabelPart::textPart(text)});
}

void ActionButton::partsChanged()
{
    setText(LabelRow::text(m_parts));
    updateGeometry();
    update();
}

// Call this once the label is set: QAbstractButton::setText, which partsChanged uses, replaces the
// button's shortcut.
void ActionButton::makeDefaultAction()
{
    // A button holds a single shortcut, which Return takes below, so the keypad's Enter needs an
    // object of its own; as a child it goes away with the button.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    connect(enter, &QShortcut::activated, this, &QAbstractButton::animateClick);
    setShortcut(QKeySequence(Qt::Key_Return));
}

void ActionButton::makeCancelAction()
{
    setShortcut(QKeySequence(Qt::Key_Escape));
}

std::optional<QColor> ActionButton::currentFill() const
{
    const ActionLook look = ActionLook::of(m_kind);
    // A disabled button ignores the pointer and keeps its plain fill.
    if (m_hovering && isEnabled())
        return look.hoverFill.now(look.hoverOpacity);
    if (!look.fill)
        return std::nullopt;
    return look.fill->now();
}

qreal ActionButton::currentOpacity() const
{
    return actionOpacity(isEnabled(), isDown());
}

QPainterPath ActionButton::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    return path;
}

QSize ActionButton::sizeHint() const
{
    const ActionLook look = ActionLook::of(m_kind);
    const qreal label = LabelRow::width(m_parts, m_spacing, look.font);
    // Rounded up so the label is not cut: a label 40.2 wide with padding 14 gives 41 + 28 = 69.
    return {static_cast<int>(std::ceil(label)) + 2 * look.horizontalPadding, look.height};
}

QSize ActionButton::minimumSizeHint() const
{
    return sizeHint();
}

void ActionButton::paintEvent(QPaintEvent*)
{
    const ActionLook look = ActionLook::of(m_kind);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so fill, outline and label fade together.
    painter.setOpacity(currentOpacity());
    if (const std::optional<QColor> fill = currentFill())
        painter.fillPath(shape(), *fill);
    // Only the keyboard brings focus here (quiet-focus windows keep clicks from doing so).
    if (hasFocus())
        FocusOutline::paint(painter, QRectF(rect()), Theme::radius - 1, m_kind == ActionKind::primary);
    const qreal labelWidth = LabelRow::width(m_parts, m_spacing, look.font);
    const QRectF labelRect((width() - labelWidth) / 2, 0, labelWidth, height());
    LabelRow::paint(painter, labelRect, m_parts, m_spacing, look.font, look.labelColor.now());
}

bool ActionButton::hitButton(const QPoint& pos) const
{
    // Tests the pixel's centre, (0.5, 0.5) for the pixel (0, 0), so a click in a rounded-off
    // corner misses the button.
    return shape().contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void ActionButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}
