#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <optional>

class QMenu;
class QWidget;

// On Wayland the application cannot know where its windows lie on the output, and a compositor
// may grant a popup the place it asked for as it is (weston does). A popup kept inside the window
// it belongs to is on the output whenever that window is.
// Elsewhere Qt keeps a popup on the screen, but a menu asked below a control where it does not fit
// is moved up until it ends at the screen's bottom, over the control: there the side of such a
// menu is chosen again by the screen's free area.
class PopupSpan : public QObject {
    Q_OBJECT

public:
    // Where a popup as wide as width, asked at x, starts inside the span; one wider than the span
    // starts at its left edge.
    static int inside(int x, int width, const QRect& span);
    // The same from top to bottom: one higher than the span starts at its top.
    static int insideHeight(int y, int height, const QRect& span);
    // Where a popup as high as height starts for an anchor reaching from top down to bottom
    // (excluded), gap away from it: below the anchor when it fits inside the span, else above it,
    // else at the span's top.
    static int belowOrAbove(int top, int bottom, int height, int gap, const QRect& span);
    // Where a submenu as wide as width starts beside its item, which reaches from left to right
    // (excluded): on the item's right when it fits inside the span, else on its left, else inside
    // the span.
    static int beside(int left, int right, int width, const QRect& span);
    // A menu, popover or tool tip: a window that closes on the next click.
    static bool isPopup(const QWidget& widget);
    // The window a popup belongs to: the first window up its parents that is no popup.
    static QWidget* owner(const QWidget& popup);
    // Where a popup opened from the control may lie: its window on Wayland, else the free area
    // (without panels and docks) of the control's screen.
    static QRect bounds(const QWidget& control);
    // On Wayland every menu and tool tip of the application is kept inside its window as Qt places
    // it; elsewhere every menu opened from a control opens below or above it on the screen.
    static void watchApplication();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a popup opens from, in global coordinates: a control's rectangle, or a point as a
    // rectangle of no size.
    struct Anchor {
        QRect rect;
        // Whether a popup that overlaps it was put there to flip it above, as Qt flips a menu
        // over the point it was asked at.
        bool flipsOver = false;
    };

    // Inside the window a popup belongs to, or on the screen, where Qt already keeps popups and
    // places all but a menu from a control as it should.
    enum class Span { window, screen };

    PopupSpan(Span span, QObject* parent) : QObject(parent), m_span(span) {}
    void noteInput(QWidget& widget, QEvent& event);
    void keepInside(QWidget& popup);
    std::optional<QRect> spanOf(const QWidget& popup) const;
    bool opensFromControl(const QWidget& popup) const;
    int placedY(const QWidget& popup, const QRect& span) const;
    std::optional<Anchor> anchorOf(const QWidget& popup, const QRect& span) const;
    std::optional<Anchor> menuAnchor(const QMenu& menu, const QRect& span) const;
    static std::optional<QRect> submenuItem(const QWidget& popup);

    Span m_span;
    // The window (under any popover) the pointer last asked a tool tip of: Qt's tip has no parent
    // there.
    QPointer<QWidget> m_tipWindow;
    std::optional<QPoint> m_tipAt;
    // The control the user last pressed or typed on, and where a context menu was last asked:
    // what a menu Qt placed below a point was opened from.
    QPointer<QWidget> m_reached;
    std::optional<QPoint> m_contextAt;
};
