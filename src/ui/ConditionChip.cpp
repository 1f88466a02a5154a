#include "ui/ConditionChip.h"

#include "ui/LabelPart.h"
#include "ui/LiveText.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int chipHeight = 26;
constexpr int padding = 8;
constexpr int spacing = 4;
constexpr int iconSize = 16;

} // namespace

ConditionChip::ConditionChip(const QString& icon, const QString& text, QWidget* parent)
    : ConditionChip(icon, text, Theme::sub(), parent)
{
}

ConditionChip::ConditionChip(const QString& icon, const QString& text, const ColorPair& color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_text(text), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ConditionChip::setText(const QString& text)
{
    if (text == m_text)
        return;
    // Taken before m_text changes, because sizeHint() reads that field; the layout is then
    // disturbed only if the size really differs.
    const QSize before = sizeHint();
    m_text = text;
    setAccessibleName(text);
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize ConditionChip::sizeHint() const
{
    const QString shaped = LiveText::shape(m_text, LiveText::widestDigit(QFontMetrics(UIType::note())));
    const QList<LabelPart> parts{LabelPart::iconPart(m_icon, iconSize), LabelPart::textPart(shaped)};
    const qreal content = LabelRow::width(parts, spacing, UIType::note());
    // Rounded up so that a fraction of a pixel cuts nothing off: content 61.2 wide gives 62 + 16 =
    // 78.
    return {static_cast<int>(std::ceil(content)) + 2 * padding, chipHeight};
}

void ConditionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    painter.fillPath(box, Theme::ground().now());
    const QList<LabelPart> parts{LabelPart::iconPart(m_icon, iconSize), LabelPart::textPart(m_text)};
    LabelRow::paint(painter, QRectF(padding, 0, width() - 2 * padding, height()), parts, spacing, UIType::note(),
                    m_color.now());
}
