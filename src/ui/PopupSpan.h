#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// On Wayland the application cannot know where its windows lie on the output, and a compositor
// may grant a popup the place it asked for as it is (weston does). A popup kept inside the
// horizontal span of the window it belongs to is on the output whenever that window is.
class PopupSpan : public QObject {
    Q_OBJECT

public:
    // Where a popup as wide as width, asked at x, starts inside the span; one wider than the span
    // starts at its left edge.
    static int inside(int x, int width, const QRect& span);
    // The window a popup belongs to: the first window up its parents that is no popup.
    static QWidget* owner(const QWidget& popup);
    // Every menu and tool tip of the application is kept inside its window's span as Qt places
    // it; on Wayland only.
    static void watchApplication();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    void keepInside(QWidget& popup);

    // The window the pointer last asked a tool tip of: Qt's tip has no parent there.
    QPointer<QWidget> m_tipWindow;
};
