/*
 * Puts the application into a made-up state described by environment variables, captures one
 * window of it and ends the process. The appearance and the setup values go into the model first,
 * because the phase functions read some of them back, such as the lid switch. The phase then fakes
 * a run or its end in the main window, or builds another window to capture. Timers do the
 * capturing, which leaves the event loop time to show and lay out the window. Numbers that cannot
 * be read count as absent and fall back to defaults.
 */
#include "snapshot/SnapshotMode.h"

#include "graphs/GraphWindows.h"
#include "menus/StandardMenus.h"
#include "model/DurationOption.h"
#include "model/L.h"
#include "model/TestHooks.h"
#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "services/SampleRecorder.h"
#include "shell/AppDelegate.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/OnboardingView.h"
#include "shell/RootView.h"
#include "shell/SettingsWindow.h"
#include "shell/StatusItem.h"
#include "snapshot/SnapshotCapture.h"
#include "snapshot/SnapshotSamples.h"
#include "ui/QuietFocusWindow.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "update/UpdateChecker.h"
#include "views/SetupView.h"
#include "views/TouchIDSheet.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An unset variable reads as an empty text; where that difference matters, callers ask contains()
// instead.
QString value(const char* name)
{
    return Snapshot::env().value(QString::fromLatin1(name));
}

bool isOne(const char* name)
{
    return value(name) == QLatin1String("1");
}

std::optional<double> number(const char* name)
{
    bool ok = false;
    const double v = value(name).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> integer(const char* name)
{
    // A fraction such as "2700.5", or a number beyond 64 bits, fails here and gives none.
    bool ok = false;
    const qint64 v = value(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A one-hour run with `remaining` seconds left; none when no date can hold its start or end.
std::optional<Snapshot::RunningTimes> hourRun(const QDateTime& now, qint64 remaining)
{
    // With 2700 left, 900 seconds have passed: the run began 15 minutes ago and ends in 45. More
    // than 3600 left puts the start after now. Only a hugely negative number overflows the
    // subtraction.
    qint64 elapsed = 0;
    if (qSubOverflow<qint64>(3600, remaining, &elapsed))
        return std::nullopt;
    const Snapshot::RunningTimes times{now.addSecs(-elapsed), now.addSecs(remaining), std::nullopt};
    if (!times.start.isValid() || !times.end.isValid())
        return std::nullopt;
    return times;
}

std::optional<QDateTime> secondsBefore(const QDateTime& now, double seconds)
{
    // Beyond this the milliseconds do not fit in 64 bits, and no date is that far away.
    if (std::abs(seconds) >= 9e15)
        return std::nullopt;
    // Fractions count to the millisecond: 90.5 gives a date 90500 ms before now. A negative number
    // gives one after now.
    const QDateTime date = now.addMSecs(-qint64(seconds * 1000));
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

void applyAppearance(AppModel& model)
{
    const QString appearance = value("TAVREL_SNAPSHOT_APPEARANCE");
    // Any other text, or none, leaves the appearance as the settings have it.
    if (appearance != QLatin1String("dark") && appearance != QLatin1String("light"))
        return;
    // Through the settings, so that the shell's own appearance rule agrees; nothing is stored.
    model.editSettings([dark = appearance == QLatin1String("dark")](Settings& s) {
        s.appearance = dark ? AppAppearance::dark : AppAppearance::light;
    });
}

void fakeSetup(AppModel& model, const QDateTime& now)
{
    // Presence decides, not content: a variable set to an empty text still sets the choice.
    if (Snapshot::env().contains(QStringLiteral("TAVREL_SNAPSHOT_CHOICE")))
        model.setChoice(value("TAVREL_SNAPSHOT_CHOICE"));
    // Must come before the phase is faked: fakeRunning() and fakeFinished() take their lid state
    // from the model's lidGuard().
    if (isOne("TAVREL_SNAPSHOT_LID"))
        model.snapshotSetLidGuard(true);
    if (isOne("TAVREL_SNAPSHOT_CONDITIONS")) {
        // One value goes to both the settings and the model's run conditions, so that the two
        // agree.
        const RunConditions conditions{true, 20, true, true};
        model.editSettings([&conditions](Settings& s) { s.conditions = conditions; });
        model.snapshotSetRunConditions(conditions);
    }
    if (isOne("TAVREL_SNAPSHOT_SAMPLES"))
        model.snapshotSetRecords(SnapshotSamples::presets(), SnapshotSamples::history(now));
    if (isOne("TAVREL_SNAPSHOT_GRAPH"))
        SampleRecorder::shared().begin(QUuid::createUuid());
}

void fakeRunning(AppModel& model, const QDateTime& now)
{
    const Snapshot::RunningTimes times = Snapshot::runningTimes(now);
    AppModel::SnapshotRun run;
    run.startDate = times.start;
    run.endDate = times.end;
    // The whole span hourRun() builds: elapsed and remaining add up to 3600 whatever is left, so
    // start, end and total fit together.
    run.total = 3600;
    // The instant the start and end were counted from; a second reading of the clock could shift
    // the remaining time.
    run.now = now;
    run.lidActive = model.lidGuard();
    if (isOne("TAVREL_SNAPSHOT_WAITING"))
        run.waitingReason = L(QStringLiteral("電源アダプタが外れています"));
    run.idleSince = times.idleSince;
    const QString mode = value("TAVREL_SNAPSHOT_MODE");
    if (mode == QLatin1String("watch")) {
        // No application folder to take an icon from: the screen shows its generic one.
        run.mode = GuardMode::watch;
        run.runLabel = QStringLiteral("Final Cut Pro");
    } else if (mode == QLatin1String("infinite")) {
        run.mode = GuardMode::infinite;
        run.runLabel = L(QStringLiteral("無制限"));
    } else {
        // A missing or unknown mode is a timer run too. Only this branch reads the pause variable,
        // so watch and infinite runs are not paused here.
        run.mode = GuardMode::timer;
        run.runLabel = DurationOption::all().at(1).label();
        run.paused = isOne("TAVREL_SNAPSHOT_PAUSED");
        // The pause begins at the run's own "now" and so has lasted no time yet.
        if (run.paused)
            run.pauseStarted = now;
    }
    model.snapshotSetRunning(run);
}

void fakeFinished(AppModel& model)
{
    AppModel::SnapshotFinished finished;
    finished.runLabel = QStringLiteral("Final Cut Pro");
    finished.guardedSeconds = 5400;
    const QString reason = value("TAVREL_SNAPSHOT_REASON");
    // A missing or unknown reason falls through the chain to timeup.
    finished.reason = reason == QLatin1String("watch")     ? FinishReason::watch
                      : reason == QLatin1String("user")    ? FinishReason::user
                      : reason == QLatin1String("idle")    ? FinishReason::idle
                      : reason == QLatin1String("battery") ? FinishReason::battery
                                                           : FinishReason::timeup;
    // Without the lid switch there was nothing to restore, and the field keeps its default.
    if (model.lidGuard())
        finished.lidRestore = LidRestore::restored;
    finished.lastRunSpec = SnapshotSamples::meetingSpec();
    if (isOne("TAVREL_SNAPSHOT_COUNTDOWN")) {
        // The countdown leads up to an action, so one is chosen along with it.
        model.editSettings([](Settings& s) { s.thenAction = ThenAction::sleep; });
        finished.countdown = 5;
    }
    model.snapshotSetFinished(finished);
}

// A titled window of its own around a sheet's view, sized to the view.
QWidget* hostWindow(QWidget* view)
{
    // Made without a parent; callers pass the result through owned() to tie it to the main window.
    // CustomizeWindowHint drops the default decorations, so that the title hint alone decides
    // them.
    auto* window = new QuietFocusWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    window->setAutoFillBackground(true);
    Themed::setColor(window, QPalette::Window, Theme::groundNS());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Keeps the window at its size hint, so it follows the view if the view's content changes
    // before the capture.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The layout makes the view a child of the window, which then deletes it.
    layout->addWidget(view);
    window->adjustSize();
    return window;
}

QWidget* settingsWindow(AppDelegate& app, AppModel& model)
{
    // Other texts keep the tab the model already has. Tab and selection are set before the window
    // is made, so it is built with both in place.
    const QString tab = value("TAVREL_SNAPSHOT_TAB");
    if (tab == QLatin1String("notify")) {
        model.setSettingsTab(SettingsTab::notify);
    } else if (tab == QLatin1String("presets")) {
        model.setSettingsTab(SettingsTab::presets);
        const QList<UserPreset> presets = model.presets();
        // Clears the selection when there are no presets; first() must not be called on an empty
        // list.
        model.setSelectedPresetID(presets.isEmpty() ? std::nullopt : std::optional<QUuid>(presets.first().id));
    }
    return &app.makeSettingsWindow();
}

QWidget* touchIDWindow(AppModel& model)
{
    // Only "0" asks for the disabling sheet; an unset variable means enabling.
    const bool enable = value("TAVREL_SNAPSHOT_TOUCHID_ENABLE") != QLatin1String("0");
    const QString state = value("TAVREL_SNAPSHOT_TOUCHID_STATE");
    std::optional<QString> error;
    if (state == QLatin1String("error"))
        error = L(QStringLiteral("パスワードが違います"));
    // Set before the sheet is built on the same model. A state other than "error" and "working"
    // gives an idle sheet without a message.
    model.snapshotSetTouchID(enable, state == QLatin1String("working"), error);
    return hostWindow(new TouchIDSheet(model, enable));
}

// A window made for the capture goes with the main window; it stays a window of its own.
QWidget* owned(QWidget* main, QWidget* window)
{
    // The flags are passed along because setParent() with a parent alone clears the window flag
    // and would embed the widget. Reparenting also hides it; placeOffscreen() shows it afterwards.
    if (main)
        window->setParent(main, window->windowFlags());
    return window;
}

void scheduleStatusItem(AppDelegate& app, const QString& path)
{
    StatusItem* item = app.statusItem();
    if (!item)
        return;
    item->ensureStatusItemForSnapshot();
    QTimer::singleShot(Snapshot::statusItemDelayMs(), &app, [&app, image = Snapshot::menubarPath(path)] {
        // Looked up again when the timer fires, since the item seen at scheduling may be gone by
        // then.
        if (StatusItem* shown = app.statusItem())
            shown->snapshotStatusItem(image);
    });
}

// Off screen there is no screen edge to keep within: the setup screen takes the height of all its
// sections, so that its picture holds the whole screen rather than the top of a scrolled middle.
void showWholeSetup(AppDelegate& app)
{
    MainWindow* main = app.window();
    // The search finds nothing when the root view holds no setup screen, and the window is then
    // left as it is.
    SetupView* setup = main && main->rootView() ? main->rootView()->findChild<SetupView*>() : nullptr;
    if (!setup)
        return;
    // Qt's largest widget size, in effect no limit.
    setup->setHeightLimit(QWIDGETSIZE_MAX);
    if (QLayout* layout = main->layout())
        layout->activate();
}

// Sets the phase's state and gives the window to capture (placed off screen when it is not the main
// window).
QWidget* preparePhase(AppDelegate& app, AppModel& model, const QDateTime& now, const QString& path)
{
    // An empty or unknown phase matches no branch and captures the main window with what
    // fakeSetup() has set.
    const QString phase = value("TAVREL_SNAPSHOT_PHASE");
    QWidget* main = app.window();
    QWidget* other = nullptr;
    if (phase == QLatin1String("running")) {
        fakeRunning(model, now);
        if (isOne("TAVREL_SNAPSHOT_MENUBAR"))
            scheduleStatusItem(app, path);
    } else if (phase == QLatin1String("finished")) {
        fakeFinished(model);
    } else if (phase == QLatin1String("graph")) {
        SampleRecorder& samples = app.screenServices().samples;
        // Uses the recording that is under way, such as one begun by fakeSetup(); otherwise a new
        // ID still lets the window be built.
        const QUuid id = samples.runID().value_or(QUuid::createUuid());
        other = GraphWindows::makeWindow(samples, id, L(QStringLiteral("今日 23:53　60分")));
    } else if (phase == QLatin1String("settings")) {
        other = settingsWindow(app, model);
    } else if (phase == QLatin1String("changelog")) {
        other = owned(main, StandardMenus::makeReleaseNotesWindow(MainMenu::standardMenusConfig({})));
    } else if (phase == QLatin1String("onboarding")) {
        // The empty function takes the place of what would follow the onboarding.
        other = owned(main, hostWindow(new OnboardingView(Notifier::shared(), LoginItem::shared(), [] {})));
    } else if (phase == QLatin1String("touchid")) {
        other = owned(main, touchIDWindow(model));
    }
    // No other window means that the phase is drawn in the main window, which is not moved or
    // shown here.
    if (!other) {
        showWholeSetup(app);
        return main;
    }
    Snapshot::placeOffscreen(other);
    return other;
}

} // namespace

std::optional<QString> Snapshot::outputPath()
{
    if (!isRequested())
        return std::nullopt;
    return env().value(QStringLiteral("TAVREL_SNAPSHOT"));
}

QString Snapshot::menubarPath(const QString& path)
{
    // replace() edits in place, hence the copy. "shot.png" becomes "shot-menubar.png".
    QString out = path;
    return out.replace(QStringLiteral(".png"), QStringLiteral("-menubar.png"));
}

// A time that no date can hold counts as unreadable, as one that is no number does.
Snapshot::RunningTimes Snapshot::runningTimes(const QDateTime& now)
{
    std::optional<RunningTimes> times;
    if (const std::optional<qint64> remaining = integer("TAVREL_SNAPSHOT_REMAINING"))
        times = hourRun(now, *remaining);
    // Reached when the variable is absent, unreadable or beyond what a date holds: 45 minutes are
    // then left of the hour.
    if (!times)
        times = hourRun(now, 2700);
    if (!times)
        return {};
    // An unreadable or far too large idle time leaves idleSince empty and does not affect the
    // run's start and end.
    if (const std::optional<double> idle = number("TAVREL_SNAPSHOT_IDLE"))
        times->idleSince = secondsBefore(now, *idle);
    return *times;
}

int Snapshot::captureDelayMs()
{
    // Valid from 0 up to, but not including, 3600 seconds; everything else gives one second.
    const std::optional<double> seconds = number("TAVREL_SNAPSHOT_DELAY");
    // To the nearest millisecond: 4.06 s is 4059.99... ms as a double.
    return seconds && *seconds >= 0 && *seconds < 3600 ? int(std::lround(*seconds * 1000)) : 1000;
}

int Snapshot::statusItemDelayMs()
{
    // The default of 1000 ms gives 700, ahead of the main capture that ends the process. Capture
    // delays below 800 ms give the floor of 500.
    return std::max(captureDelayMs() - 300, 500);
}

// The offscreen platform has no screen edge to hide behind; X11 gets a place far off every screen.
void Snapshot::placeOffscreen(QWidget* window)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->move(-8000, -8000);
    // Shown only after the move, so that it does not first appear at a visible place.
    window->show();
    if (!isOne("TAVREL_SNAPSHOT_FRONT"))
        return;
    window->raise();
    window->activateWindow();
}

void Snapshot::runIfRequested(AppDelegate& app)
{
    const std::optional<QString> path = outputPath();
    if (!path)
        return;
    AppModel& model = app.model();
    applyAppearance(model);
    // One reading of the clock serves the sample history and the run alike, so their times fit
    // together.
    const QDateTime now = QDateTime::currentDateTime();
    // Both conditions are needed, so an ordinary capture starts no update check here.
    if (TestHooks::noAdmin() && TestHooks::env().contains(QStringLiteral("TAVREL_TEST_UPDATE_URL")))
        UpdateChecker::shared().check(true);
    if (env().contains(QStringLiteral("TAVREL_SNAPSHOT_NOTIFY")))
        Notifier::shared().refresh();
    LoginItem::shared().refresh();
    fakeSetup(model, now);
    QWidget* window = preparePhase(app, model, now, *path);
    // The process ends here, not through the normal quit, which would record the made-up run.
    QTimer::singleShot(captureDelayMs(), window, [&model, window, file = *path] {
        // The capture's status, 0 or 1, becomes the process's exit code. exit() works only on a
        // running event loop, which holds here because the timer cannot fire before it runs, even
        // with a delay of 0.
        QCoreApplication::exit(SnapshotCapture::capture(model, window, file));
    });
}
