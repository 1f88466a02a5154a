/*
 * Builds label parts and treats a list of them as one row: width() and height() measure it,
 * paint() draws it from left to right, text() reads it out. Measuring and painting share
 * partWidth() and the same fallback to the row's font, so a row painted with the spacing and font
 * it was measured with takes up the measured width.
 */
#include "ui/LabelPart.h"

#include "ui/MIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

// An empty name makes isIcon() false, and the part is then measured and drawn as an empty text.
LabelPart LabelPart::iconPart(const QString& name, qreal size, bool fill, std::optional<ColorPair> color)
{
    LabelPart part;
    part.icon = name;
    part.iconSize = size;
    part.fill = fill;
    part.color = std::move(color);
    return part;
}

LabelPart LabelPart::textPart(const QString& text, std::optional<QFont> font, std::optional<ColorPair> color,
                              qreal opacity)
{
    LabelPart part;
    part.text = text;
    part.font = std::move(font);
    part.color = std::move(color);
    part.opacity = opacity;
    return part;
}

namespace {

qreal partWidth(const LabelPart& part, const QFont& font)
{
    if (part.isIcon())
        return part.iconSize;
    return QFontMetricsF(part.font.value_or(font)).horizontalAdvance(part.text);
}

qreal partHeight(const LabelPart& part, const QFont& font)
{
    if (part.isIcon())
        return part.iconSize;
    return QFontMetricsF(part.font.value_or(font)).height();
}

} // namespace

namespace LabelRow {

qreal width(const QList<LabelPart>& parts, qreal spacing, const QFont& font)
{
    qreal total = 0;
    for (const LabelPart& part : parts)
        total += partWidth(part, font);
    // Gaps lie only between parts: widths 16 and 40 with spacing 6 give 62. An empty row is caught
    // because its count of gaps would be -1.
    return parts.isEmpty() ? 0 : total + spacing * static_cast<qreal>(parts.size() - 1);
}

qreal height(const QList<LabelPart>& parts, const QFont& font)
{
    qreal tallest = 0;
    for (const LabelPart& part : parts)
        tallest = std::max(tallest, partHeight(part, font));
    return tallest;
}

void paint(QPainter& painter, const QRectF& rect, const QList<LabelPart>& parts, qreal spacing, const QFont& font,
           const QColor& color)
{
    qreal x = rect.left();
    for (const LabelPart& part : parts) {
        const qreal w = partWidth(part, font);
        const QColor partColor = part.color ? part.color->now() : color;
        painter.save();
        // Multiplied with the painter's own opacity, so a row inside a faded view stays faded;
        // restore() keeps one part's opacity from reaching the next.
        painter.setOpacity(painter.opacity() * part.opacity);
        if (part.isIcon()) {
            // A 16 pixel icon in a row 24 high starts 4 pixels below the row's top.
            const QRectF square(x, rect.center().y() - part.iconSize / 2, part.iconSize, part.iconSize);
            MIcon::paint(painter, square, part.icon, part.iconSize, part.fill, partColor);
        } else {
            painter.setFont(part.font.value_or(font));
            painter.setPen(partColor);
            // The extra pixel widens only this rectangle; x advances by w alone, in step with
            // width().
            painter.drawText(QRectF(x, rect.top(), w + 1, rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, part.text);
        }
        painter.restore();
        x += w + spacing;
    }
}

QString text(const QList<LabelPart>& parts)
{
    QStringList texts;
    for (const LabelPart& part : parts) {
        // Icons are skipped before joining, so they leave no doubled spaces.
        if (!part.isIcon())
            texts << part.text;
    }
    return texts.join(QLatin1Char(' '));
}

} // namespace LabelRow
