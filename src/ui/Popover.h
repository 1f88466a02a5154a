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
    // Shows the panel under the anchor, centred on it, within the anchor's screen (on Wayland,
    // within the anchor's window: below the anchor when it fits there, else above it, else at the
    // window's top). No control in it starts with the keyboard focus.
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
