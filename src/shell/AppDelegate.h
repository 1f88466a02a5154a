#pragma once

#include "engine/AppModel.h"
#include "model/Choices.h"
#include "platform/ColorSchemeSource.h"
#include "services/InstanceChannel.h"
#include "shell/RootView.h"
#include "shell/SystemRunServices.h"
#include "views/SettingsView.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class LockFile;
class MainMenu;
class MainWindow;
class OnboardingOffer;
class QWidget;
class SettingsWindow;
class SettingsWindowHost;
class StatusItem;
class SystemWatch;
class TerminationSignals;
class TestMenuScript;
class TrayBackend;

// The one application object of the shell: it owns the run controller, the main window, the status
// item and the settings window for the life of the process, runs the start-up, the checks after
// launch and the quit path (which waits for a run's shut-down work), and answers the run
// controller's callbacks and the notification responses. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // What tests replace; the defaults are the system's own (the run controller's from
    // SystemRunServices).
    struct Options {
        QStringList arguments;
        AppModel::Services services;
        std::unique_ptr<TrayBackend> tray;
        // The desktop's colour scheme, which "auto" follows; none: the desktop portal's.
        std::unique_ptr<ColorSchemeSource> colorScheme;
        // Ends the process's event loop; none: QCoreApplication::exit.
        std::function<void(int status)> exit;
        // Takes over the start-up in self-test mode; the program entry gives it, since the self-test
        // drives the shell from above.
        std::function<void(AppDelegate&)> selfTest;
        // The snapshot mode, which the program entry brings: it takes over after the main window.
        std::function<void(AppDelegate&)> snapshot;
    };

    AppDelegate();
    explicit AppDelegate(Options options);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    AppModel& model() { return *m_model; }
    // The main window, the status item and the main menu exist once the start-up has run.
    MainWindow* window() const { return m_window.get(); }
    StatusItem* statusItem() const { return m_statusItem.get(); }
    MainMenu* mainMenu() const { return m_menu.get(); }
    // What the main window's screens and the settings tabs read: the run controller's own objects
    // and the shared ones.
    RootView::Services screenServices() const;
    SettingsView::Services settingsServices() const;

    // The start-up after the event loop has begun.
    void applicationDidFinishLaunching();
    void installSignalHandlers();
    void launchChecks();

    // The Quit command, the signals and the window's close button end up here: the application
    // ends at once without shut-down work, else once the run controller has given everything back.
    void requestTerminate();
    bool terminating() const { return m_terminating; }

    void applicationDidBecomeActive();
    void phaseChanged();
    void finishedWhileMaybeHidden(bool countdownStarted);
    void notificationResponse(const QString& action);

    void showWindow();
    bool windowVisible() const;
    SettingsWindow& makeSettingsWindow();
    void showSettings();

    // How long a run that ended behind a hidden window waits before quitting (close action quit).
    static constexpr int quitAfterHiddenFinishMs = 1500;
    // How long the left-over lid-closed setting may take to go off by itself, in seconds.
    static constexpr int leftoverLidWaitSeconds = 5;

protected:
    // Qt's own quit requests (the application menu's quit item, the desktop) take the same road.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createWindow();
    void createStatusItem();
    void hookModel();
    void subscribe();
    void applyAppearance();
    void settingsChanged();
    void observeScreens();
    void runNormalMode();
    void handOver(const char* mode, const std::function<void(AppDelegate&)>& takeOver);
    bool handedToFirstInstance();
    InstanceChannel::Answer answerLaterLaunch();
    void checkOtherInstance();
    void checkLeftoverLid();
    void askRestoreLeftover();
    void exit(int status);

    Options m_options;
    // The system's own run services; they outlive the run controller that uses them.
    SystemRunServices m_system;
    // The run controller's, which the screens read too.
    SystemWatch* m_watch = nullptr;
    LidThermalLog* m_closedLog = nullptr;
    ThermalWatch* m_thermal = nullptr;
    SampleRecorder* m_samples = nullptr;
    RunningApps* m_apps = nullptr;
    LockFile* m_lock = nullptr;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<SettingsWindowHost> m_settings;
    std::unique_ptr<StatusItem> m_statusItem;
    TerminationSignals* m_signals = nullptr;
    OnboardingOffer* m_onboarding = nullptr;
    TestMenuScript* m_testMenu = nullptr;
    InstanceChannel* m_channel = nullptr;
    std::optional<AppAppearance> m_appearance;
    std::optional<CloseAction> m_closeAction;
    std::optional<bool> m_checkUpdates;
    bool m_launched = false;
    bool m_terminating = false;
    // Read by the launch checks' background work, which may outlive the delegate.
    std::shared_ptr<std::atomic<bool>> m_leaving = std::make_shared<std::atomic<bool>>(false);
};
