#pragma once

#include "ui/ColorPair.h"

#include <QLabel>

#include <optional>

// A label for texts of the application, the user and other programs: always plain text, in a
// font role and a theme colour that follows the appearance.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    TextLabel(const QString& text, const QFont& font, std::optional<ColorPair> color = std::nullopt,
              QWidget* parent = nullptr);

    // Wrapping labels grow in height to show every line.
    void setWrapping(bool wrap);
    void setColor(const ColorPair& color, qreal opacity = 1);
    std::optional<ColorPair> color() const { return m_color; }

private:
    std::optional<ColorPair> m_color;
    qreal m_opacity = 1;
};
