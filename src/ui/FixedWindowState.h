#pragma once

#include "ui/FixedStateSteps.h"

#include <QLayout>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

class QWidget;
class QWindow;

// A window of a fixed size that a Wayland compositor maximizes anyway (weston does from Qt's own
// title bar, which always draws a maximize button, and a compositor may by its own keys). The protocol then wants the
// window at the size it was given, and ends the application at its next frame otherwise. So the window takes the given
// size for as long as the state lasts, asks at once to be put back, and is fixed again once it is
// (FixedStateSteps says when). Meanwhile nothing of its own sets it back to its size: not its size
// rules, at a move of the window, nor its layout, as its content changes.
class FixedWindowState : public QObject {
    Q_OBJECT

public:
    // Every top-level window of the application as it is shown, on Wayland only.
    static void watchApplication();
    // Whether the window's current native window is watched.
    static bool isWatched(const QWidget& window);

    explicit FixedWindowState(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Of a fixed size, or freed here for a while.
    bool isFixed() const;
    void stateRequested(Qt::WindowState state);
    void stateApplied();
    void waitedLong();
    void take(FixedStateSteps::Step step);
    void putBack();
    void loosen();
    void fix();

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_native;
    FixedStateSteps m_steps;
    QTimer m_answerWait;
    bool m_loose = false;
    // The window's own rules while it is freed.
    QSize m_minimum;
    QSize m_maximum;
    QPointer<QLayout> m_layout;
    QLayout::SizeConstraint m_constraint = QLayout::SetDefaultConstraint;
};
