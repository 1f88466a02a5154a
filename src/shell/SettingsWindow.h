#pragma once

#include "ui/QuietFocusWindow.h"
#include "ui/ScreenFit.h"
#include "views/SettingsView.h"

#include <memory>
#include <optional>

class AppModel;
class FrameOrigin;
class QUndoStack;

// The settings window: the settings view in a titled, closable window as large as its tab. Its
// position is kept under the autosave name "TavrelSettings" (not in the snapshot mode; on Wayland,
// where it never learns its position, only the size next to a position kept before) and it opens
// centred when there is none, or none on a screen. Closing it only hides it; it never quits the
// application.
class SettingsWindow : public QuietFocusWindow {
    Q_OBJECT

public:
    struct Options {
        SettingsView::Services services; // what the tabs read
        std::optional<bool> snapshot;    // none: whether the snapshot mode is on
    };

    SettingsWindow(AppModel& model, Options options, QWidget* parent = nullptr);

    SettingsView* view() const { return m_view; }
    ScreenFit& screenFit() const { return *m_fit; }
    QUndoStack* undoStack() const { return m_undo; }
    bool restoredFrame() const { return m_restored; }

    // Shows, raises and activates the window on the tab the run controller names; no control keeps
    // the focus.
    void showSettings();

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    bool restoreFrame();
    void centre();
    void saveFrame();

    SettingsView* m_view = nullptr;
    ScreenFit* m_fit = nullptr;
    FrameOrigin* m_origin = nullptr;
    QUndoStack* m_undo = nullptr;
    bool m_snapshot = false;
    bool m_restored = false;
};

// The one settings window of the application, made on first use and kept for the life of the
// process.
class SettingsWindowHost {
public:
    SettingsWindowHost(AppModel& model, SettingsWindow::Options options);
    ~SettingsWindowHost();
    SettingsWindowHost(const SettingsWindowHost&) = delete;
    SettingsWindowHost& operator=(const SettingsWindowHost&) = delete;

    SettingsWindow& makeSettingsWindow();
    void showSettings();
    // None before the first use.
    SettingsWindow* window() const { return m_window.get(); }

private:
    AppModel& m_model;
    SettingsWindow::Options m_options;
    std::unique_ptr<SettingsWindow> m_window;
};
