#include "ui/Popover.h"

#include "ui/PopupSpan.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
    if (const QRect span = PopupSpan::bounds(*m_anchor); !span.isEmpty()) {
        origin.setX(PopupSpan::inside(origin.x(), width(), span));
        origin.setY(PopupSpan::belowOrAbove(anchorRect.top(), anchorRect.top() + anchorRect.height(), height(),
                                            gapBelowAnchor, span));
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
