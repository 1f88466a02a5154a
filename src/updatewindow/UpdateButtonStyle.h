#pragma once

#include "updatewindow/UpdatePalette.h"

#include <QAbstractButton>

// The update window's one button look in three kinds: the main action, a secondary action and a
// quiet text-like action. A button is its label's one line plus the padding, and the whole padded
// rectangle takes clicks; pressed, it dims to 80 %. No hover or disabled look.
struct UpdateButtonStyle {
    enum class Kind { main, sub, text };
    Kind kind = Kind::main;
    Palette p;

    QFont font() const;
    QMargins padding() const;
    QColor textColor() const;
    QColor fill() const; // transparent for text
    QSize sizeFor(const QString& label) const;
    // Draws the styled button into `rect`.
    void makeBody(QPainter& painter, const QRect& rect, const QString& label, bool pressed) const;
};

class UpdateButton : public QAbstractButton {
    Q_OBJECT

public:
    UpdateButton(const QString& title, const UpdateButtonStyle& style, QWidget* parent = nullptr);

    const UpdateButtonStyle& style() const { return m_style; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UpdateButtonStyle m_style;
};
