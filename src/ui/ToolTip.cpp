#include "ui/ToolTip.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

namespace {

// As wide as the explanations of the info buttons.
constexpr int wrapWidth = 320;

// The lines of one paragraph at the wrap width, broken where the text may break.
QStringList wrapped(const QString& paragraph, const QFont& font)
{
    if (paragraph.isEmpty())
        return {QString()};
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth);
        lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

namespace ToolTip {

// Qt wraps a rich-text tip at a width of its own guess (well under 200 pixels, breaking words), so
// the lines are broken here at a fixed width and kept whole.
QString plain(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines << wrapped(paragraph, QToolTip::font());
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    // <qt> makes Qt read the escaped text as rich text, so the escapes show as the characters.
    return QStringLiteral("<qt><p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p></qt>");
}

void set(QWidget* widget, const QString& text)
{
    widget->setToolTip(plain(text));
}

} // namespace ToolTip
