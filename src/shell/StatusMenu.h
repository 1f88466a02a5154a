#pragma once

#include "model/RunSpec.h"
#include "shell/MenuAction.h"

#include <QList>

#include <functional>

class AppModel;
class QAction;
class QMenu;
class SystemWatch;
class UpdateChecker;
struct DurationOption;
struct Settings;

// The status item's menu, made afresh from the run controller each time it opens: the run's state
// and its controls during a run, quick starts, presets, durations and recent runs otherwise. Its
// items run the controller's operations; the window, the settings and quitting are the shell's.
class StatusMenu {
public:
    struct Hooks {
        std::function<void()> showWindow;
        std::function<void()> showSettings;
        std::function<void()> quit; // the application's terminate request
    };

    StatusMenu(AppModel& model, SystemWatch& watch, UpdateChecker& updates, Hooks hooks);

    // Replaces the menu's items (and submenus) with the menu as it should read now.
    void rebuildStatusMenu(QMenu* menu);
    // Enables each item of the menu and its submenus by validateMenuItem().
    void validate(QMenu* menu) const;
    bool validateMenuItem(const QAction* item) const;

    // The five newest distinct runs of the history, watch runs left out.
    QList<RunSpec> recentSpecs() const;
    // A fixed-duration run with the settings' display, end action and conditions, without the
    // lid-closed mode.
    static RunSpec durationSpec(const DurationOption& option, const Settings& settings);

    // What an item does; a tag that is no index of its list (any more) does nothing.
    void perform(MenuAction action, int tag);

private:
    void addRunItems(QMenu* menu);
    void addRunControls(QMenu* menu);
    void addLidItem(QMenu* menu);
    void addIdleItems(QMenu* menu);
    void addDurationMenu(QMenu* menu);
    void addRecentMenu(QMenu* menu);
    void addCommonItems(QMenu* menu);
    QAction* addItem(QMenu* menu, const QString& title, MenuAction action, int tag = 0, const QString& icon = {});
    QString runStateLine() const;
    QString settingsLine() const;

    void startAt(const QList<RunSpec>& specs, int tag);

    AppModel& m_model;
    SystemWatch& m_watch;
    UpdateChecker& m_updates;
    Hooks m_hooks;
};
