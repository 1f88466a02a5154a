/*
 * Lays out and paints plain text line by line at the line height UIType gives. layLines() does the
 * breaking for the size methods and for paintEvent() alike, so the room asked for fits the lines
 * drawn. Nothing is cached: each call lays the text out anew from the current text, font and
 * wrapping. Where laysOutItself() is false, sizes and painting are left to QLabel.
 */
#include "ui/TextLabel.h"

#include "ui/Themed.h"
#include "ui/UIType.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

struct TextLabel::Lines {
    // Held by pointer because a QTextLayout cannot be copied; the lines read while painting belong
    // to these layouts, so they must outlive the loop.
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    int count = 0;
    qreal widest = 0;
};

TextLabel::TextLabel(const QString& text, const QFont& font, std::optional<ColorPair> color, QWidget* parent)
    : QLabel(parent)
{
    // Set before the text, so that markup in it is shown as typed and not interpreted.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    if (color)
        setColor(*color);
}

void TextLabel::setWrapping(bool wrap)
{
    setWordWrap(wrap);
    QSizePolicy policy = sizePolicy();
    // A layout asks for heightForWidth() only when the policy carries this flag.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
}

void TextLabel::setColor(const ColorPair& color, qreal opacity)
{
    // m_color starts empty, so the first call always goes through.
    if (color == m_color && opacity == m_opacity)
        return;
    m_color = color;
    m_opacity = opacity;
    Themed::setForeground(this, color, opacity);
}

bool TextLabel::laysOutItself() const
{
    return !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
}

int TextLabel::extraWidth() const
{
    const QMargins m = contentsMargins();
    // The label's margin lies on both sides, so it counts twice: contents margins of 4 and 4 with
    // a margin of 2 take 12.
    return m.left() + m.right() + 2 * margin();
}

int TextLabel::extraHeight() const
{
    const QMargins m = contentsMargins();
    return m.top() + m.bottom() + 2 * margin();
}

TextLabel::Lines TextLabel::layLines(int width) const
{
    Lines lines;
    QTextOption option;
    option.setWrapMode(width > 0 && wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // An empty paragraph still gets one line, so two line breaks in a row leave a blank line.
    for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font());
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            if (option.wrapMode() != QTextOption::NoWrap)
                line.setLineWidth(width);
        }
        layout->endLayout();
        // An unwrapped line has its width only once the layout ends.
        for (int i = 0; i < layout->lineCount(); ++i)
            lines.widest = std::max(lines.widest, layout->lineAt(i).naturalTextWidth());
        lines.count += layout->lineCount();
        lines.paragraphs.push_back(std::move(layout));
    }
    return lines;
}

int TextLabel::heightForWidth(int width) const
{
    if (!laysOutItself() || !wordWrap())
        return QLabel::heightForWidth(width);
    // The floor of 1 matters because layLines() takes 0 or less as "do not wrap": a width of 10
    // with 12 of margins would otherwise be measured unwrapped.
    return layLines(std::max(width - extraWidth(), 1)).count * UIType::lineHeight(font()) + extraHeight();
}

// A wrapping label keeps the label's own choice of width and takes the height of its lines there.
QSize TextLabel::atWidth(int width) const
{
    return {width, heightForWidth(width)};
}

QSize TextLabel::sizeHint() const
{
    if (!laysOutItself())
        return QLabel::sizeHint();
    if (wordWrap())
        return atWidth(QLabel::sizeHint().width());
    const Lines lines = layLines(0);
    return {static_cast<int>(std::ceil(lines.widest)) + extraWidth(),
            lines.count * UIType::lineHeight(font()) + extraHeight()};
}

QSize TextLabel::minimumSizeHint() const
{
    if (!laysOutItself())
        return QLabel::minimumSizeHint();
    if (wordWrap())
        return atWidth(QLabel::minimumSizeHint().width());
    return sizeHint();
}

// Each line sits centred in its line box, its baseline where the font's own metrics put it.
void TextLabel::paintEvent(QPaintEvent* event)
{
    if (!laysOutItself()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The box is the width less the same margins heightForWidth() takes off, so the lines break
    // here as they were measured.
    const Lines lines = layLines(wordWrap() ? box.width() : 0);
    const int lineHeight = UIType::lineHeight(font());
    const QFontMetricsF metrics(font());
    // With a line height of 20, an ascent of 12 and a descent of 4, the baseline lies (20 - 16) /
    // 2 + 12 = 14 below the line's top.
    const qreal baseline = (lineHeight - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    // Resolves leading and trailing to left or right for the layout direction, so the tests below
    // need only the visual sides.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const int total = lines.count * lineHeight;
    qreal y = box.top();
    if (align & Qt::AlignVCenter)
        y += (box.height() - total) / 2.0;
    else if (align & Qt::AlignBottom)
        y += box.height() - total;

    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    for (const auto& paragraph : lines.paragraphs) {
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            QTextLine line = paragraph->lineAt(i);
            qreal x = box.left();
            if (align & Qt::AlignRight)
                x += box.width() - line.naturalTextWidth();
            else if (align & Qt::AlignHCenter)
                x += (box.width() - line.naturalTextWidth()) / 2;
            // The line draws from its own top; its baseline lies its ascent below it.
            line.draw(&painter, QPointF(x - line.x(), y + baseline - line.ascent() - line.y()));
            // Steps by the fixed line height, not by the height of the line's own font box, as the
            // size methods count it.
            y += lineHeight;
        }
    }
}
