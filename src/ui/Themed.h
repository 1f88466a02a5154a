#pragma once

#include "ui/ColorPair.h"

#include <QPalette>

class QWidget;

// Theme colours in a widget's palette, put there again at every change of appearance; and the
// opacity of a whole widget with its children.
namespace Themed {

void setColor(QWidget* widget, QPalette::ColorRole role, const ColorPair& color, qreal opacity = 1);
// The text colour of labels and check boxes, and of whatever the widget holds (not text fields).
void setForeground(QWidget* widget, const ColorPair& color, qreal opacity = 1);
// 1 removes the effect.
void setOpacity(QWidget* widget, qreal opacity);
qreal opacity(const QWidget* widget);

} // namespace Themed
