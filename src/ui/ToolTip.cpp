#include "ui/ToolTip.h"

#include <QWidget>

namespace ToolTip {

QString plain(const QString& text)
{
    if (text.isEmpty())
        return {};
    // <qt> makes Qt read the escaped text as rich text, so the escapes show as the characters.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>");
}

void set(QWidget* widget, const QString& text)
{
    widget->setToolTip(plain(text));
}

} // namespace ToolTip
