#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

// One screen as the placement sees it: its whole frame and the part windows may use (without panels
// and docks). Top-left origin, y downwards, device-independent pixels.
struct PlacementScreen {
    QRect frame;
    QRect visibleFrame;
};

// Remembers the main window's position separately for each arrangement of screens, puts it back at
// launch and whenever the arrangement changes, takes over once the frame an earlier version saved
// under the window's autosave name, and keeps the window on the screen it mostly covers. Where the
// desktop never tells a window its position (Wayland) nothing is stored. Main thread only.
class WindowPlacement {
public:
    // The screens in the platform's order, the primary first.
    using ScreenList = std::function<QList<PlacementScreen>()>;

    // Nothing is read or moved yet. Without `screens`, the application's screens are used.
    WindowPlacement(QWidget* window, const QString& legacyAutosaveName, ScreenList screens = {});

    void restore();
    void screensChanged();
    void keepOnScreen();
    void save();

    QString currentLayout() const { return m_currentLayout; }
    QString defaultsKey() const { return m_defaultsKey; }

    static QString layoutKey(const QList<PlacementScreen>& screens);
    static QList<PlacementScreen> applicationScreens();
    QString layoutKey() const;
    bool applySaved(const QString& layout);
    bool isOnScreen(const QRect& frame) const;
    // The free room of the screen the window mostly covers; empty without screens.
    QRect visibleFrame() const;

    static constexpr int titleBarHeight = 28;

private:
    QRect frame() const;
    const PlacementScreen* bestScreen(const QList<PlacementScreen>& screens) const;
    bool takeOverLegacy();
    void fitAndCentre();

    QPointer<QWidget> m_window;
    QString m_legacyAutosaveName;
    QString m_defaultsKey;
    QString m_currentLayout;
    ScreenList m_screens;
};
