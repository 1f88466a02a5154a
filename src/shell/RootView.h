#pragma once

#include "model/RunState.h"
#include "ui/Layout.h"
#include "views/ScreenServices.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class QVBoxLayout;

// The main window's content: the setup, running or finished screen, by the run controller's phase.
// A change of phase replaces the screen; the window around it stays. Each screen is 600 pixels wide
// and takes its height from its content, up to a limit.
class RootView : public QWidget {
    Q_OBJECT

public:
    // What the screens read besides the run controller.
    using Services = ScreenServices;

    RootView(AppModel& model, const Services& services, QWidget* parent = nullptr);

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
    Services m_services;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_screen;
    Phase m_shown = Phase::setup;
    int m_limit = Layout::windowHeight;
};
