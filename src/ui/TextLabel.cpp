#include "ui/TextLabel.h"

#include "ui/Themed.h"

TextLabel::TextLabel(const QString& text, const QFont& font, std::optional<ColorPair> color, QWidget* parent)
    : QLabel(parent)
{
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
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
}

void TextLabel::setColor(const ColorPair& color, qreal opacity)
{
    if (color == m_color && opacity == m_opacity)
        return;
    m_color = color;
    m_opacity = opacity;
    Themed::setForeground(this, color, opacity);
}
