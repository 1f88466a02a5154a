#pragma once

#include "ui/ColorPair.h"

#include <QLabel>

#include <optional>

// A label for texts of the application, the user and other programs: always plain text, in a
// font role and a theme colour that follows the appearance. Its lines are laid out at the font's
// line height (UIType::lineHeight), not at the taller line box of the font that draws Japanese.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    TextLabel(const QString& text, const QFont& font, std::optional<ColorPair> color = std::nullopt,
              QWidget* parent = nullptr);

    // Wrapping labels grow in height to show every line.
    void setWrapping(bool wrap);
    void setColor(const ColorPair& color, qreal opacity = 1);
    std::optional<ColorPair> color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Selectable texts keep the label's own layout, which selection needs.
    bool laysOutItself() const;
    // The text's lines at a width (none: unwrapped), and the room they take.
    struct Lines;
    Lines layLines(int width) const;
    int extraHeight() const;
    QSize atWidth(int width) const;
    int extraWidth() const;

    std::optional<ColorPair> m_color;
    qreal m_opacity = 1;
};
