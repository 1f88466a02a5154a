#pragma once

#include "services/CommandRunner.h"
#include "shell/StatusMenu.h"

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class QMenu;
class SystemWatch;
class TrayBackend;
class UpdateChecker;

// The application's icon in the tray with its menu: shown while a run is active or while the close
// action keeps the application in the tray. Its text (the time left or gone) is kept here and shown
// as the icon's tool tip, since tray icons carry no text. The same refresh keeps the main window's
// title in step with the run. The window, the settings and quitting belong to the shell and come in
// as hooks. Main thread only.
class StatusItem {
public:
    struct Hooks {
        std::function<void()> showWindow;
        std::function<void()> showSettings;
        std::function<void()> quit;
        std::function<bool()> windowVisible;
        // On screen or in the task bar, minimized or not; none: windowVisible. A hidden window's
        // title is set when it is shown again.
        std::function<bool()> windowShown;
        std::function<void(const QString&)> setWindowTitle;
        // Refills the main menu's preset submenu and returns it; none when there is no such menu.
        std::function<QMenu*()> presetMenu;
    };

    // What the self-test reads of the item.
    struct Status {
        bool shown = false;
        QString icon;
        QString title;
    };

    StatusItem(AppModel& model, std::unique_ptr<TrayBackend> backend, Hooks hooks, SystemWatch& watch,
               UpdateChecker& updates);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // Shows or removes the item by the phase and the close action, then refreshTitles().
    void updateStatusItem();
    void ensureStatusItem();
    // The window title and the item's icon and text; touches the window and the tray only when
    // they changed, and the window only while it is shown.
    void refreshTitles();

    bool exists() const { return m_present; }
    // Whether the desktop shows tray icons at all.
    bool trayAvailable() const;
    QMenu* menu() const { return m_menu; }
    StatusMenu& statusMenu() { return m_statusMenu; }

    // Probes of the self-test and the snapshot mode.
    void ensureStatusItemForSnapshot();
    // Writes the item's icon to an image; returns (and prints) the result line.
    QString snapshotStatusItem(const QString& path);
    static constexpr int iconPoints = 22;
    std::unique_ptr<QMenu> selfTestStatusMenu();
    Status selfTestStatus() const;
    QMenu* selfTestPresetMenu();

private:
    void removeStatusItem();
    void menuNeedsUpdate();
    // Each worked out only where it is shown: the window's, and the panel item's (empty between runs).
    QString windowTitle();
    QString statusTitle() const;
    // What the panel item's text shows of the clock: the same step, the same text.
    struct StatusStep {
        enum class Kind { none, remaining, elapsed } kind;
        qint64 step;
        bool operator==(const StatusStep&) const = default;
    };
    StatusStep statusStep() const;
    // The icon is told by its kind, so that the tick compares a number rather than names.
    enum class IconKind { coffee, waiting, pause };
    IconKind iconKind() const;
    static QString iconName(IconKind kind);
    void refreshIcon();
    bool windowTakesTitle() const;
    void refreshWindowTitle(const QString& title);

    AppModel& m_model;
    // What every second reads, side by side.
    bool m_present = false;
    bool m_iconChanged = false;
    std::optional<IconKind> m_iconKind;                // the one the tray shows, when it is set
    StatusStep m_titleStep{StatusStep::Kind::none, 0}; // of m_title, when it is set
    std::optional<QString> m_title;
    std::unique_ptr<TrayBackend> m_backend;
    Hooks m_hooks;
    StatusMenu m_statusMenu;
    QPointer<QMenu> m_menu;
    std::optional<QString> m_windowTitle; // the last one set
    // The words of the titles that follow the clock, looked up once rather than every second.
    std::optional<QString> m_remainingWords;
    std::optional<QString> m_elapsedWords;
    QIcon m_icon; // the one the tray shows
};
