#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

// Keeps a window's whole frame, title bar included, inside the free room of its screen (without
// panels and docks): as it opens, once the window manager has framed it, and whenever its size
// changes. A window larger than the room keeps its top-left corner inside it; its content limits
// its own height to room(). Moves only; the user may still drag the window anywhere afterwards.
class ScreenFit : public QObject {
    Q_OBJECT

public:
    // The free room of the window's screen; none: the screen's available geometry.
    using Area = std::function<QRect(const QWidget& window)>;

    explicit ScreenFit(QWidget& window, Area area = {});

    QRect area() const;
    void setArea(Area area) { m_area = std::move(area); }
    // The window manager's frame once the window is framed; before, a usual title bar.
    QMargins frame() const;
    // The height the window's content may take.
    int room() const;
    // Moves the window so that its frame lies inside the area.
    void fit();
    // Puts the frame in the middle of the area, then inside it.
    void centre();

    static constexpr int assumedTitleBar = 40;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect frameRect() const;

    QPointer<QWidget> m_window;
    Area m_area;
    bool m_framePending = false;
};
