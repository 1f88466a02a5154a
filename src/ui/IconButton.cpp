/*
 * Draws one icon centered in a fixed square and leaves clicks and keys to QAbstractButton.
 * Painting reads the enabled, pressed and focus states afresh each time, so the button keeps no
 * copy of them.
 */
#include "ui/IconButton.h"

#include "ui/MIcon.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"

#include <QPainter>

IconButton::IconButton(const QString& icon, qreal iconSize, int frame, const ColorPair& color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize), m_frame(frame), m_color(color)
{
    // Takes the focus by Tab as well as by click, so the keyboard can reach it.
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(frame, frame);
}

void IconButton::setHelp(const QString& help, const QString& accessibleName)
{
    ToolTip::set(this, help);
    setAccessibleName(accessibleName);
}

void IconButton::setDisabledOpacity(qreal opacity)
{
    m_disabledOpacity = opacity;
    update();
}

QSize IconButton::sizeHint() const
{
    return {m_frame, m_frame};
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A plain button dims while pressed and when disabled, like the platform's.
    painter.setOpacity(!isEnabled() ? m_disabledOpacity : (isDown() ? 0.75 : 1));
    // A 16-pixel icon in a 28-pixel frame starts at (28 - 16) / 2 = 6.
    const QRectF square((width() - m_iconSize) / 2, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
    MIcon::paint(painter, square, m_icon, m_iconSize, false, m_color.now());
    // The ring is drawn at the opacity set above, so it dims with the icon during a press.
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().now(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius, Theme::radius);
    }
}
