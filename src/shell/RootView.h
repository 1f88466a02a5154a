#pragma once

#include "model/RunState.h"
#include "ui/Layout.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class LidThermalLog;
class Notifier;
class QVBoxLayout;
class SystemWatch;

// The main window's content: the setup, running or finished screen, by the run controller's phase.
// A change of phase replaces the screen; the window around it stays. Each screen is 600 pixels wide
// and takes its height from its content, up to a limit.
class RootView : public QWidget {
    Q_OBJECT

public:
    // What the screens read besides the run controller; empty ones are the shared ones.
    struct Services {
        SystemWatch* watch = nullptr;
        Notifier* notifier = nullptr;
        LidThermalLog* closedLog = nullptr;
    };

    explicit RootView(AppModel& model, QWidget* parent = nullptr);
    RootView(AppModel& model, Services services, QWidget* parent = nullptr);

    // The screen shown now and the phase it was made for.
    QWidget* screen() const { return m_screen; }
    Phase shownPhase() const { return m_shown; }

    // The most the screens may be high (the window's room on its screen); the setup screen's
    // middle scrolls beyond it.
    void setHeightLimit(int limit);
    int heightLimit() const { return m_limit; }

private:
    void showPhase();
    QWidget* makeScreen(Phase phase);

    AppModel& m_model;
    SystemWatch& m_watch;
    Notifier& m_notifier;
    LidThermalLog& m_closedLog;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_screen;
    Phase m_shown = Phase::setup;
    int m_limit = Layout::windowHeight;
};
