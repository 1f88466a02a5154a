#include "shell/AppDelegate.h"

#include "model/AppInfo.h"
#include "model/Paths.h"
#include "model/Snapshot.h"
#include "model/TestHooks.h"
#include "platform/PortalColorScheme.h"
#include "platform/RunningApps.h"
#include "platform/TerminationSignals.h"
#include "services/InfoWatch.h"
#include "services/InstanceChannel.h"
#include "services/LidGuard.h"
#include "services/LidThermalLog.h"
#include "services/LockFile.h"
#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "services/PushSender.h"
#include "services/SampleRecorder.h"
#include "services/SystemWatch.h"
#include "services/ThermalWatch.h"
#include "services/TouchIDSudo.h"
#include "shell/AppUpdates.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/OnboardingOffer.h"
#include "shell/QtTrayBackend.h"
#include "shell/SettingsWindow.h"
#include "shell/StatusItem.h"
#include "shell/SystemObjects.h"
#include "shell/TestMenuScript.h"
#include "ui/Alerts.h"
#include "ui/AppearanceState.h"
#include "ui/ShellActions.h"
#include "update/UpdateChecker.h"

#include <QApplication>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace {

// "auto" is dark only while the desktop prefers dark.
Appearance resolved(AppAppearance appearance, const ColorSchemeSource& desktop)
{
    return forcedDark(appearance).value_or(desktop.prefersDark()) ? Appearance::dark : Appearance::light;
}

} // namespace

AppDelegate::AppDelegate() : AppDelegate(Options{}) {}

AppDelegate::AppDelegate(Options options) : m_options(std::move(options))
{
    SystemObjects::install();
    // Before anything slow: a signal that came already is answered as the event loop begins.
    installSignalHandlers();
    if (m_options.arguments.isEmpty())
        m_options.arguments = QCoreApplication::arguments();
    if (!m_options.tray)
        m_options.tray = std::make_unique<QtTrayBackend>();
    if (!m_options.colorScheme)
        m_options.colorScheme = std::make_unique<PortalColorScheme>();
    // Before the start-up there is no appearance to follow yet.
    connect(m_options.colorScheme.get(), &ColorSchemeSource::changed, this, [this] {
        if (m_appearance == AppAppearance::automatic)
            applyAppearance();
    });
    // The screens read the run controller's objects: the system's where the caller gave none.
    AppModel::Services services = m_system.complete(std::move(m_options.services));
    m_watch = services.watch;
    m_closedLog = services.closedLog;
    m_thermal = services.thermal;
    m_samples = services.samples;
    m_apps = services.apps;
    m_lock = services.lock;
    m_model = std::make_unique<AppModel>(std::move(services));
}

AppDelegate::~AppDelegate()
{
    *m_leaving = true;
    // The tray icon and its menu go before the window they show.
    m_statusItem.reset();
    m_settings.reset();
    m_window.reset();
    m_menu.reset();
}

RootView::Services AppDelegate::screenServices() const
{
    return {*m_watch, Notifier::shared(), *m_thermal, InfoWatch::shared(), *m_closedLog, *m_samples};
}

SettingsView::Services AppDelegate::settingsServices() const
{
    return {LoginItem::shared(), PushSender::shared(), Notifier::shared(), UpdateChecker::shared(), *m_apps};
}

void AppDelegate::applicationDidFinishLaunching()
{
    // A signal before the start-up is already ending the application.
    if (m_launched || m_terminating)
        return;
    m_launched = true;
    if (AppUpdates::shared().prompt().beginLaunch())
        return; // the application folder is being renamed; it quits and opens again
    if (!SelfTest::isRequested() && !Snapshot::isRequested() && handedToFirstInstance())
        return exit(0);
    m_menu = std::make_unique<MainMenu>(*m_model, MainMenu::Hooks{[this] { showSettings(); }});
    qApp->installEventFilter(this);
    applyAppearance();
    subscribe();
    createWindow();
    m_window->placement().restore();
    observeScreens();
    hookModel();
    if (SelfTest::isRequested())
        return handOver("self-test", m_options.selfTest);
    if (Snapshot::isRequested())
        return handOver("snapshot", m_options.snapshot);
    runNormalMode();
}

// A later launch shows the first instance's main window and ends; only where that instance asks it
// to does it go on, to ask whether to stop that instance's run. The self-test and the snapshot mode
// have folders of their own and take no part.
bool AppDelegate::handedToFirstInstance()
{
    if (!m_channel) {
        m_channel = new InstanceChannel(InstanceChannel::defaultFolder(), Paths::configDir(), this);
        m_channel->onRequest = [this] { return answerLaterLaunch(); };
    }
    if (m_channel->claim())
        return false;
    return m_channel->askFirst() == InstanceChannel::Answer::shown;
}

// During a run whose window is on screen the later launch asks, as with any other live instance;
// a window put away is shown, which is the answer.
InstanceChannel::Answer AppDelegate::answerLaterLaunch()
{
    if (m_terminating || !m_window)
        return InstanceChannel::Answer::asks;
    if (m_model->phase() == Phase::running && !m_window->isPutAway())
        return InstanceChannel::Answer::asks;
    showWindow();
    return InstanceChannel::Answer::shown;
}

void AppDelegate::installSignalHandlers()
{
    if (m_signals)
        return;
    m_signals = new TerminationSignals(this);
    connect(m_signals, &TerminationSignals::received, this, &AppDelegate::requestTerminate);
}

void AppDelegate::applyAppearance()
{
    m_appearance = m_model->settings().appearance;
    AppearanceState::shared().setAppearance(resolved(*m_appearance, *m_options.colorScheme));
}

void AppDelegate::createWindow()
{
    createStatusItem();
    MainWindow::Options options(screenServices());
    options.hooks.updateStatusItem = [this] { m_statusItem->updateStatusItem(); };
    options.hooks.trayAvailable = [this] { return m_statusItem->trayAvailable(); };
    options.hooks.quit = [this] { requestTerminate(); };
    m_window = std::make_unique<MainWindow>(*m_model, std::move(options));
    m_window->setMenuBar(m_menu->menuBar());
    m_window->installEventFilter(this);
    m_settings =
        std::make_unique<SettingsWindowHost>(*m_model, SettingsWindow::Options{settingsServices(), std::nullopt});
    ShellActions::setQuit([this] { requestTerminate(); });
    ShellActions::setShowSettings([this] { showSettings(); });
    m_model->setOnShowSettings([this] { showSettings(); });
}

void AppDelegate::createStatusItem()
{
    StatusItem::Hooks hooks;
    hooks.showWindow = [this] { showWindow(); };
    hooks.showSettings = [this] { showSettings(); };
    hooks.quit = [this] { requestTerminate(); };
    hooks.windowVisible = [this] { return windowVisible(); };
    hooks.windowShown = [this] { return m_window && m_window->isVisible(); };
    hooks.setWindowTitle = [this](const QString& title) {
        if (m_window)
            m_window->setWindowTitle(title);
    };
    hooks.presetMenu = [this] { return m_menu->rebuildPresetMenu(); };
    m_statusItem = std::make_unique<StatusItem>(*m_model, std::move(m_options.tray), std::move(hooks), *m_watch,
                                                UpdateChecker::shared());
}

void AppDelegate::subscribe()
{
    m_closeAction = m_model->settings().closeAction;
    connect(m_model.get(), &AppModel::settingsChanged, this, &AppDelegate::settingsChanged);
    // The preset submenu follows the presets by itself; the close action's current value counts as
    // its first one.
    QTimer::singleShot(0, this, [this] {
        if (m_statusItem)
            m_statusItem->updateStatusItem();
    });
}

// Each of the three settings the shell follows acts only when it changed.
void AppDelegate::settingsChanged()
{
    const Settings& settings = m_model->settings();
    if (settings.appearance != m_appearance)
        applyAppearance();
    if (settings.closeAction != m_closeAction) {
        m_closeAction = settings.closeAction;
        QTimer::singleShot(0, this, [this] { m_statusItem->updateStatusItem(); });
    }
    // Followed only in the normal mode, from its start-up on.
    if (m_checkUpdates.has_value() && settings.checkUpdates != m_checkUpdates) {
        m_checkUpdates = settings.checkUpdates;
        QTimer::singleShot(0, this, [on = settings.checkUpdates] { UpdateChecker::shared().setEnabled(on); });
    }
}

void AppDelegate::observeScreens()
{
    const auto changed = [this] { m_window->placement().screensChanged(); };
    const auto watchScreen = [this, changed](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, changed);
        connect(screen, &QScreen::availableGeometryChanged, this, changed);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [changed, watchScreen](QScreen* screen) {
        watchScreen(screen);
        changed();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, changed);
}

void AppDelegate::hookModel()
{
    // The model is ours and never ticks once we are gone: no weak pointer to check every second.
    m_model->setOnTick([this] { m_statusItem->refreshTitles(); });
    const QPointer<AppDelegate> self(this);
    m_model->setOnPhaseChange([self] {
        if (self)
            self->phaseChanged();
    });
    m_model->setOnFinished([self](bool countdownStarted) {
        if (self)
            self->finishedWhileMaybeHidden(countdownStarted);
    });
}

// The self-test and the snapshot mode take over here, in place of the rest of a normal launch (no
// notifications, no launch checks, no onboarding offer, no daily update check). The program entry
// brings them; a delegate without one says so and ends.
void AppDelegate::handOver(const char* mode, const std::function<void(AppDelegate&)>& takeOver)
{
    if (takeOver)
        return takeOver(*this);
    std::fprintf(stderr, "tavrel: the %s mode is not available in this build\n", mode);
    std::fflush(stderr);
    QTimer::singleShot(0, this, [this] { exit(1); });
}

void AppDelegate::runNormalMode()
{
    const QPointer<AppDelegate> self(this);
    Notifier::shared().onResponse = [self](const QString& action) {
        if (self)
            self->notificationResponse(action);
    };
    showWindow();
    Notifier::shared().prepare();
    m_statusItem->updateStatusItem();
    QTimer::singleShot(0, this, &AppDelegate::launchChecks);
    // The autostart entry starts the application with "--hidden"; that only skips this offer.
    if (!m_options.arguments.contains(QStringLiteral("--hidden"))) {
        m_onboarding = new OnboardingOffer(m_window.get(), Notifier::shared(), LoginItem::shared(), 1000, this);
        m_onboarding->maybeShow(0);
    }
    m_checkUpdates = m_model->settings().checkUpdates;
    QTimer::singleShot(0, this, [on = *m_checkUpdates] { UpdateChecker::shared().setEnabled(on); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });
    if (const std::optional<QList<TestMenuScript::Step>> steps = TestMenuScript::fromEnvironment()) {
        m_testMenu = new TestMenuScript(*m_model, m_statusItem->statusMenu(), UpdateChecker::shared(), *steps, this);
        m_testMenu->setCloseToTray([this] { m_window->closeToTray(); });
        m_testMenu->setCloseWindow([this] { m_window->close(); });
        m_testMenu->start();
    }
}

void AppDelegate::launchChecks()
{
    checkOtherInstance();
    if (m_terminating)
        return;
    // The earlier instance has gone, or never answered: this one takes its place.
    if (m_channel)
        m_channel->claim();
    checkLeftoverLid();
}

void AppDelegate::checkOtherInstance()
{
    const std::optional<LockInfo> other = m_lock->otherRunning();
    if (!other)
        return;
    if (!Alerts::confirmStopOther(*other))
        return requestTerminate();
    // Checks again that the process is still that instance, waits until it has gone and only then
    // removes its lock; a lock that stays is handled by the next start.
    m_lock->stopOther(*other);
}

// The setting is read off the main thread: the reads run a program and the wait takes seconds.
void AppDelegate::checkLeftoverLid()
{
    const QPointer<AppDelegate> self(this);
    // The process waits for this work before it ends: a quit cuts the wait short.
    QThreadPool::globalInstance()->start([self, leaving = m_leaving] {
        if (*leaving || LidGuard::disabledNow() != true)
            return;
        if (LidGuard::waitState(false, leftoverLidWaitSeconds, [&leaving] { return leaving->load(); }) || *leaving)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->askRestoreLeftover();
            },
            Qt::QueuedConnection);
    });
}

void AppDelegate::askRestoreLeftover()
{
    if (m_terminating || m_model->lidGuardStarted() || m_model->isBusy())
        return;
    if (Alerts::askRestoreLeftover(SystemObjects::touchID().isEnabled()))
        m_model->restoreLeftoverLid();
}

void AppDelegate::requestTerminate()
{
    if (m_terminating)
        return; // a second request waits for the first
    m_terminating = true;
    *m_leaving = true;
    if (!m_model->needsShutdownWork())
        return exit(0);
    const QPointer<AppDelegate> self(this);
    m_model->shutdown([self] {
        if (self)
            self->exit(0);
    });
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // Sent before the window is mapped: it appears with the current title.
    if (m_window && watched == m_window.get() && event->type() == QEvent::Show && m_statusItem)
        m_statusItem->refreshTitles();
    if (watched != qApp || event->type() != QEvent::Quit)
        return QObject::eventFilter(watched, event);
    requestTerminate();
    return true;
}

void AppDelegate::exit(int status)
{
    if (m_options.exit)
        return m_options.exit(status);
    QCoreApplication::exit(status);
}

void AppDelegate::applicationDidBecomeActive()
{
    Notifier::shared().refresh();
    LoginItem::shared().refresh();
    m_model->refreshTouchIDSudo();
}

void AppDelegate::phaseChanged()
{
    m_statusItem->updateStatusItem();
    const QPointer<AppDelegate> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_window)
            self->m_window->placement().keepOnScreen();
    });
}

void AppDelegate::finishedWhileMaybeHidden(bool countdownStarted)
{
    if (windowVisible() || SelfTest::isRequested())
        return;
    if (countdownStarted)
        return showWindow();
    if (m_model->settings().closeAction == CloseAction::menubar)
        return m_model->backToSetup();
    QTimer::singleShot(quitAfterHiddenFinishMs, this, [this] {
        if (!windowVisible())
            requestTerminate();
    });
}

void AppDelegate::notificationResponse(const QString& action)
{
    if (action == Notifier::extend30)
        return m_model->extend(1800);
    if (action == Notifier::extend60)
        return m_model->extend(3600);
    if (action == Notifier::openUpdate)
        return UpdateChecker::shared().openPage();
    if (action == Notifier::defaultAction)
        showWindow();
}

bool AppDelegate::windowVisible() const
{
    return m_window && m_window->isVisible() && !m_window->isMinimized();
}

void AppDelegate::showWindow()
{
    if (m_window)
        m_window->showWindow();
}

SettingsWindow& AppDelegate::makeSettingsWindow()
{
    return m_settings->makeSettingsWindow();
}

void AppDelegate::showSettings()
{
    if (m_settings)
        m_settings->showSettings();
}
