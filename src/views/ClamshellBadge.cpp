/*
 * Measures and paints a capsule-shaped label from one shared list of parts. sizeHint and
 * paintEvent both use partsOf, the same spacing and textFont, so the size asked for matches what
 * is drawn; changing one side alone could clip or misplace the text. The text is set at
 * construction and also serves as the accessible name.
 */
#include "views/ClamshellBadge.h"

#include "model/L.h"
#include "ui/LabelPart.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 3;
constexpr int spacing = 6;
constexpr int iconSize = 16;
const QString icon = QStringLiteral("laptop_mac");

QList<LabelPart> partsOf(const QString& text)
{
    return {LabelPart::iconPart(icon, iconSize), LabelPart::textPart(text)};
}

} // namespace

ClamshellBadge::ClamshellBadge(QWidget* parent)
    : QWidget(parent), m_text(L(QStringLiteral("閉じて外部ディスプレイで使用中")))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

QFont ClamshellBadge::textFont()
{
    QFont font = UIType::note();
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize ClamshellBadge::sizeHint() const
{
    const QList<LabelPart> parts = partsOf(m_text);
    const qreal width = LabelRow::width(parts, spacing, textFont());
    const qreal height = LabelRow::height(parts, textFont());
    // Rounding up before adding the padding keeps fractions from being cut: a content width of
    // 150.2 gives 151 + 20 = 171.
    return {static_cast<int>(std::ceil(width)) + 2 * horizontalPadding,
            static_cast<int>(std::ceil(height)) + 2 * verticalPadding};
}

void ClamshellBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Half the height as radius turns the left and right ends into semicircles.
    const qreal radius = height() / 2.0;
    capsule.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(capsule, Theme::runSoft().now());
    LabelRow::paint(painter, QRectF(horizontalPadding, 0, width() - 2 * horizontalPadding, height()), partsOf(m_text),
                    spacing, textFont(), Theme::run().now());
}
