#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>

// Until the window manager has framed a window, its position is where its frame's top-left corner
// is to go. Qt keeps that promise only while nothing changes the window's geometry between its
// creation and its mapping: a window that fits itself to its screen as it opens would have its
// content put there instead, the frame a title bar higher, launch after launch. This asks for the
// frame's place once more just before the window is mapped, puts the frame there once the window
// is framed if it went elsewhere, and then tells the window that its frame is known (no move need
// follow the framing). A window nobody placed is left where the window manager puts it; on Wayland
// the compositor places every window, and only the framing is told.
class FrameOrigin : public QObject {
    Q_OBJECT

public:
    FrameOrigin(QWidget& window, std::function<void()> framed);

    // Mapped and not yet framed: the window's position may still be its content's.
    bool isPending() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchHandle();
    void mapping();
    void exposed();
    void catchUp();

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_pending = false;
    // Where the frame is to go; none when the window manager chooses.
    std::optional<QPoint> m_asked;
    std::function<void()> m_framed;
};
