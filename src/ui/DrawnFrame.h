#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class EdgeGrip;
class QWidget;
class TitleBar;

// The frame of a window that the application draws itself on Wayland, where the compositor draws
// none (weston) and Qt's own title bar would: that one offers a maximize button on every window,
// whatever its flags and size rules, so a window of a fixed size is maximized for a frame and put
// back, and a double click on it does nothing. Here the window's title bar lies in its top margin,
// and a window whose size the user can change gets thin edges to resize it by.
class DrawnFrame : public QObject {
    Q_OBJECT

public:
    // Every top-level window that the desktop would frame, as it is first shown; Wayland only.
    static void watchApplication();
    // The frame drawn for the window; none when Qt or the desktop frames it.
    static DrawnFrame* of(const QWidget& window);
    // Whether a window of this kind is framed by a title bar at all.
    static bool framed(const QWidget& window);

    explicit DrawnFrame(QWidget& window);

    TitleBar& titleBar() const { return *m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeOverNative();
    void place();

    QPointer<QWidget> m_window;
    TitleBar* m_bar;
    QList<EdgeGrip*> m_grips;
};
