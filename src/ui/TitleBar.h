#pragma once

#include "ui/BackgroundDrag.h"

#include <QPoint>
#include <QWidget>

#include <optional>

// The title bar the application draws along the top of its own window where the desktop leaves
// that to the application (DrawnFrame says where). It offers the buttons the window's flags ask for,
// but a maximize button only on a window whose size the user can change; a drag moves the window, a
// double click maximizes a window that can be maximized or puts it back.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    enum Button {
        minimize = 0x1,
        maximize = 0x2,
        close = 0x4,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    static constexpr int barHeight = 30;
    static constexpr int buttonSide = 24;

    // What the window's title bar offers.
    static Buttons offered(const QWidget& window);
    // Whether the user can change the window's size.
    static bool resizable(const QWidget& window);

    explicit TitleBar(QWidget& window);

    Buttons buttons() const { return offered(*window()); }
    // Where a button of this bar lies, in the bar's coordinates; empty when it is not offered.
    QRect buttonRect(Button button) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<Button> buttonAt(QPoint at) const;
    void press(Button button);
    void toggleMaximized();
    void paintButton(QPainter& painter, Button button) const;
    QString title() const;

    std::optional<Button> m_hovered;
    std::optional<Button> m_pressed;
    // A press beside the buttons, which may become a move.
    BackgroundDrag m_drag;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TitleBar::Buttons)
