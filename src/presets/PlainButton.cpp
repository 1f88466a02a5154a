/*
 * A button that paints a row of label parts itself and takes its size from that row, with a fixed
 * margin in which the focus ring is drawn.
 */
#include "presets/PlainButton.h"

#include "ui/ActionKind.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

namespace {

// Room for the focus ring around the label.
constexpr int ringPadding = 3;

} // namespace

PlainButton::PlainButton(const QList<LabelPart>& parts, qreal spacing, const QFont& font, const ColorPair& color,
                         QWidget* parent)
    : QAbstractButton(parent), m_parts(parts), m_spacing(spacing), m_color(color)
{
    // sizeHint() and paintEvent() both read font(), so the font set here decides the measured size
    // as well as the drawn one.
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label is painted; the text only names the button (setText would take "&" as a mnemonic).
    setAccessibleName(LabelRow::text(parts));
}

QSize PlainButton::sizeHint() const
{
    // Fractions round up so that the label is not cut: a width of 41.2 gives 42 + 6 = 48.
    return {static_cast<int>(std::ceil(LabelRow::width(m_parts, m_spacing, font()))) + 2 * ringPadding,
            static_cast<int>(std::ceil(LabelRow::height(m_parts, font()))) + 2 * ringPadding};
}

void PlainButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(actionOpacity(isEnabled(), isDown()));
    LabelRow::paint(painter, QRectF(rect()).adjusted(ringPadding, ringPadding, -ringPadding, -ringPadding), m_parts,
                    m_spacing, font(), m_color.now());
    if (hasFocus()) {
        // Full opacity again, so the ring does not fade while the button is pressed.
        painter.setOpacity(1);
        painter.setPen(QPen(Theme::accent().now(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::radius - 2, Theme::radius - 2);
    }
}
