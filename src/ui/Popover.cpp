#include "ui/Popover.h"

#include "ui/OnWayland.h"
#include "ui/PopupSpan.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int gapBelowAnchor = 4;

} // namespace

Popover::Popover(QWidget* anchor, QWidget* content) : QFrame(anchor, Qt::Popup), m_anchor(anchor), m_content(content)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
}

void Popover::present()
{
    adjustSize();
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QPoint origin(anchorRect.center().x() - width() / 2, anchorRect.bottom() + 1 + gapBelowAnchor);
    // Where the window lies on the output is unknown there: the window itself stands in for it.
    if (onWayland()) {
        const QWidget* window = PopupSpan::owner(*this);
        const QRect span = window ? window->geometry() : m_anchor->window()->geometry();
        origin.setX(PopupSpan::inside(origin.x(), width(), span));
        origin.setY(PopupSpan::belowOrAbove(anchorRect.top(), anchorRect.top() + anchorRect.height(), height(),
                                            gapBelowAnchor, span));
    } else if (const QScreen* screen = m_anchor->screen()) {
        const QRect area = screen->availableGeometry();
        origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        if (origin.y() + height() > area.bottom() + 1)
            origin.setY(anchorRect.top() - gapBelowAnchor - height());
    }
    move(origin);
    show();
    // Nothing starts focused: a focus ring on the first check box would look like a choice.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    });
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::ground().now());
    painter.setPen(Theme::line().now());
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void Popover::mousePressEvent(QMouseEvent* event)
{
    // A press on the anchor closes the panel and goes no further, so the anchor's toggle does not
    // open it again; a press anywhere else outside reaches what was clicked.
    const bool onAnchor =
        m_anchor && m_anchor->rect().contains(m_anchor->mapFromGlobal(event->globalPosition().toPoint()));
    setAttribute(Qt::WA_NoMouseReplay, onAnchor);
    QFrame::mousePressEvent(event);
}

void Popover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}
