#pragma once

#include "ui/ColorPair.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// One piece of a painted label row: an icon of the icon font or a plain text.
struct LabelPart {
    QString icon; // an icon name; empty for a text part
    QString text;
    qreal iconSize = 16;
    bool fill = false;
    std::optional<QFont> font;      // none: the row's font
    std::optional<ColorPair> color; // none: the row's colour
    qreal opacity = 1;

    static LabelPart iconPart(const QString& name, qreal size = 16, bool fill = false,
                              std::optional<ColorPair> color = std::nullopt);
    static LabelPart textPart(const QString& text, std::optional<QFont> font = std::nullopt,
                              std::optional<ColorPair> color = std::nullopt, qreal opacity = 1);

    bool isIcon() const { return !icon.isEmpty(); }

    bool operator==(const LabelPart&) const = default;
};

// Measures and paints a row of parts, centred vertically, `spacing` apart. Texts are plain text.
namespace LabelRow {

qreal width(const QList<LabelPart>& parts, qreal spacing, const QFont& font);
qreal height(const QList<LabelPart>& parts, const QFont& font);
// Paints from `rect`'s left edge; `font` and `color` serve parts without their own.
void paint(QPainter& painter, const QRectF& rect, const QList<LabelPart>& parts, qreal spacing, const QFont& font,
           const QColor& color);
// The texts of the row, joined by a space: its accessible name.
QString text(const QList<LabelPart>& parts);

} // namespace LabelRow
