#pragma once

#include "shell/MenuAction.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppModel;
class StatusMenu;
class UpdateChecker;

// The test mode's way to drive a running application from outside: "TAVREL_TEST_MENU" lists status
// menu actions, comma-separated, each optionally with ":tag" ("startDuration:0,togglePause"). They
// are performed one after another, 200 ms apart, as if chosen in the status menu, and each prints
// one line with the run's state on standard output. "updates" waits for the update check's answer
// and prints what the status menu and the settings window show of it; "closeToTray" puts the main
// window away and "closeWindow" clicks its close button. Outside the test mode there is no script.
class TestMenuScript : public QObject {
    Q_OBJECT

public:
    struct Step {
        MenuAction action = MenuAction::none;
        int tag = 0;
        QString name;
        bool operator==(const Step&) const = default;
    };

    // None for an empty text or one with an unknown action.
    static std::optional<QList<Step>> parse(const QString& text);
    // The gated variable's script; none outside the test mode.
    static std::optional<QList<Step>> fromEnvironment();

    // updates: the check whose answer "updates" waits for.
    TestMenuScript(AppModel& model, StatusMenu& menu, UpdateChecker& updates, QList<Step> steps,
                   QObject* parent = nullptr);
    void start();
    void setCloseToTray(std::function<void()> closeToTray) { m_closeToTray = std::move(closeToTray); }
    void setCloseWindow(std::function<void()> closeWindow) { m_closeWindow = std::move(closeWindow); }

    // "test menu: togglePause phase=running paused=1 remaining=1799"
    static QString stateLine(const QString& name, const AppModel& model);

    static constexpr int stepDelayMs = 200;

private:
    void next();

    AppModel& m_model;
    StatusMenu& m_menu;
    UpdateChecker& m_updates;
    QList<Step> m_steps;
    std::function<void()> m_closeToTray;
    std::function<void()> m_closeWindow;
};
