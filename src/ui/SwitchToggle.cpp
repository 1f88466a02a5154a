/*
 * Paints a checkable button as a track with a round knob and an optional label. QAbstractButton
 * keeps the checked, pressed and focus state and handles the clicks; the code here only sizes the
 * widget, says where it can be hit and draws that state.
 */
#include "ui/SwitchToggle.h"

#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr int knobInset = 2;
constexpr int labelGap = 8;

} // namespace

SwitchToggle::SwitchToggle(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setFont(UIType::body());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Without a label the gap goes too: the width is 32, while a label of 50 pixels makes it 32 +
    // 8 + 50 = 90.
    const int label = text().isEmpty() ? 0 : labelGap + metrics.horizontalAdvance(text());
    return {trackWidth + label, std::max(trackHeight + 4, metrics.height())};
}

bool SwitchToggle::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? (isDown() ? 0.75 : 1) : 0.45);
    const QRectF track(0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    painter.fillPath(trackPath, isChecked() ? Theme::accent().now() : Theme::line().now());
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().now(), 2));
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), trackHeight / 2.0 + 2, trackHeight / 2.0 + 2);
    }
    const qreal knob = trackHeight - 2 * knobInset;
    // The knob is 18 - 2 * 2 = 14 wide, so it starts at 2 when off and at 32 - 2 - 14 = 16 when
    // on.
    const qreal knobX = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    // The focus ring leaves its pen set, which would outline the knob.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::ground().now());
    painter.drawEllipse(QRectF(knobX, track.top() + knobInset, knob, knob));
    if (text().isEmpty())
        return;
    painter.setPen(Theme::ink().now());
    painter.drawText(QRectF(trackWidth + labelGap, 0, width() - trackWidth - labelGap, height()),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
