#pragma once

#include <QFrame>
#include <QPointer>

// A transient panel below an anchor control. Clicking outside closes it; a click on the anchor
// only closes it (the anchor's toggle does not open it again); Escape closes it too.
class Popover : public QFrame {
    Q_OBJECT

public:
    Popover(QWidget* anchor, QWidget* content);

    QWidget* anchor() const { return m_anchor; }
    QWidget* content() const { return m_content; }
    // Shows the panel centred on the anchor, within the anchor's bounds (its window on Wayland, else
    // the free area of its screen): below the anchor when it fits there, else above it, else at the
    // bounds' top. No control in it starts with the keyboard focus.
    void present();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
    QWidget* m_content;
};
