#pragma once

#include "shell/RootView.h"
#include "shell/WindowPlacement.h"
#include "ui/BackgroundDrag.h"
#include "ui/QuietFocusWindow.h"

#include <QMenuBar>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class AppModel;

class QUndoStack;
class QVBoxLayout;

// The main window: the root view under the main menu, as wide as the screens and as tall as the
// screen shown. Closing it quits, or with the close action "menubar" hides it to the tray and
// releases its content until it is shown again (minimised instead while the desktop has no tray,
// so it can still be found). It is made once and never closed for good.
class MainWindow : public QuietFocusWindow {
    Q_OBJECT

public:
    struct Hooks {
        // Makes sure the tray icon is there before the window goes.
        std::function<void()> updateStatusItem;
        // Whether the desktop shows tray icons; none: ask Qt.
        std::function<bool()> trayAvailable;
        // The application's terminate request; none: ShellActions::quit().
        std::function<void()> quit;
    };

    struct Options {
        explicit Options(const RootView::Services& screenServices) : views(screenServices) {}

        Hooks hooks;
        RootView::Services views;            // what the screens read
        WindowPlacement::ScreenList screens; // none: the application's screens
    };

    MainWindow(AppModel& model, Options options, QWidget* parent = nullptr);

    // The main menu above the content; the window takes it over.
    void setMenuBar(QMenuBar* bar);

    // Shows, raises and activates the window, with its content made again when it was closed to the
    // tray and put back where it was then (kept on a screen, which may have changed).
    void showWindow();

    RootView* rootView() const { return m_root; }
    // Closed to the tray: hidden, without content, its top-left corner kept.
    bool isClosedToTray() const { return m_hiddenTopLeft.has_value(); }
    // Not on screen by the user's doing: closed to the tray, minimised by the close button where the
    // desktop has no tray (a Wayland compositor never says whether it still is), or minimised.
    bool isPutAway() const { return isClosedToTray() || !isVisible() || isMinimized() || m_minimisedByClose; }
    // Hides the window as a close does when the tray holds the application.
    void closeToTray();
    std::optional<QPoint> hiddenTopLeft() const { return m_hiddenTopLeft; }
    WindowPlacement& placement() { return m_placement; }
    QUndoStack* undoStack() const { return m_undo; }

    // On the next turn of the event loop the window itself takes the focus, so no control shows a
    // focus ring when it opens; a field that asked for it as the window opened keeps it.
    static void clearInitialFocus(QWidget* window);

    // Keeps the window within its screen's free room: the screens' limit follows it.
    void fitToScreen();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void makeContent();
    bool trayAvailable() const;
    void framed();

    AppModel& m_model;
    Hooks m_hooks;
    RootView::Services m_views;
    WindowPlacement m_placement;
    QVBoxLayout* m_layout = nullptr;
    QPointer<RootView> m_root;
    QUndoStack* m_undo = nullptr;
    std::optional<QPoint> m_hiddenTopLeft;
    bool m_minimisedByClose = false;
    // Shown and not yet framed by the window manager: its title bar's height is still a guess.
    bool m_framePending = false;
    BackgroundDrag m_drag;
};
