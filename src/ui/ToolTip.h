#pragma once

#include <QString>

class QWidget;

// Help texts are shown as plain text, whatever characters they hold (a summary may name a
// user's preset or another program).
namespace ToolTip {

QString plain(const QString& text);
void set(QWidget* widget, const QString& text);

} // namespace ToolTip
