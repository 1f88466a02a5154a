#pragma once

#include "menus/StandardMenus.h"

#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include <functional>

class AppModel;
class EditTarget;
class PresetMenu;
class QAction;

// The application's main menu: the application menu, "編集", "プリセット", "ウインドウ" and the help
// menu. Built once; only the preset submenu changes afterwards. Its shortcuts answer in every window
// of the application while the menu bar's window is shown.
class MainMenu : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> showSettings;
    };

    MainMenu(AppModel& model, Hooks hooks, QObject* parent = nullptr);
    ~MainMenu() override;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // Made without a parent; the window that installs it owns it from then on (MainWindow::setMenuBar).
    QMenuBar* menuBar() const { return m_bar; }
    QMenu* presetMenu() const;
    PresetMenu& presets() const { return *m_presets; }
    // Refills the preset submenu and returns it (the status item's and the self-test's probe).
    QMenu* rebuildPresetMenu();

    // The standard menus' configuration; the snapshot mode asks for it too. No showSettings: the
    // application menu has no settings item.
    static StandardMenus::Config standardMenusConfig(std::function<void()> showSettings);
    // Asks the update code for a check whose result it shows in its window.
    static void checkForUpdates();

    // What the edit menu's items do: the focused widget's own command; undo and redo take back the
    // focused field's own typing while it has some, else the steps of the undo stack of `window`
    // (none: the active window).
    static void editCommand(const char* command, QWidget* window = nullptr);

    // The undo and redo items, named after the steps of the window the menu acts on.
    QAction* undoItem() const { return m_undoItem; }
    QAction* redoItem() const { return m_redoItem; }
    // Names them from the window the user works in; the menu does this as it opens.
    void nameUndoItems();

private:
    void buildMainMenu();
    QMenu* makeEditMenu();
    QMenu* makeWindowMenu();
    void runEditCommand(const char* command);

    AppModel& m_model;
    Hooks m_hooks;
    QPointer<QMenuBar> m_bar;
    PresetMenu* m_presets = nullptr;
    EditTarget* m_target = nullptr;
    QAction* m_undoItem = nullptr;
    QAction* m_redoItem = nullptr;
    // The window an open Edit menu acts on; none while it is closed (a shortcut goes to the active
    // window).
    QPointer<QWidget> m_menuWindow;
    QMetaObject::Connection m_stepsWatch; // that window's steps, while the menu is open
};
