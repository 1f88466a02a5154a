/*
 * Plays one round of checks on the running application, through its status menu and its model,
 * from the stopped state through runs, conditions and presets to the stored history. cases() lists
 * the round, and its entries run coroutines that typically act, suspend so that the event loop can
 * carry the action out, then compare the model, the held declarations and the menu-bar mark with
 * what is expected. Mismatches are gathered as texts and go through joined(), where no value means
 * passed. Several entries continue from the state the one before them left, so the order of the
 * list is part of the checks.
 */
#include "engine/AppModel.h"
#include "model/DurationOption.h"
#include "model/Edition.h"
#include "model/L.h"
#include "model/Paths.h"
#include "model/PresetStore.h"
#include "model/SelfTestPrepare.h"
#include "model/TestHooks.h"
#include "model/UserPreset.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestFormat.h"
#include "selftest/SelfTestSwitches.h"
#include "services/SystemWatch.h"
#include "shell/AppDelegate.h"
#include "shell/MenuAction.h"
#include "shell/RootView.h"
#include "shell/StatusItem.h"
#include "views/SettingsView.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace SelfTest {

namespace {

using MenuPtr = std::unique_ptr<QMenu>;

// Milliseconds left to the application between an action and the reading of its effects. The
// accepted ranges of remaining seconds leave room for it: a 30-minute run passes with 1795 to 1800
// seconds left.
constexpr int settleMs = 300;

QString num(qint64 value)
{
    return QString::number(value);
}

// Both ends count: 1795 and 1800 are each within 1795 to 1800, 1794 is not.
bool within(qint64 value, qint64 low, qint64 high)
{
    return value >= low && value <= high;
}

// The caller owns the menu, so actions and submenus looked up in it may be used only while this
// pointer lives. Cases fetch a new one instead of keeping a menu from before the state changed.
MenuPtr freshMenu(AppDelegate& app)
{
    return app.statusItem()->selfTestStatusMenu();
}

StatusItem::Status status(AppDelegate& app)
{
    return app.statusItem()->selfTestStatus();
}

// Asks the status menu's own validation for the answer instead of reading the action's enabled
// flag. The callers pass only items they have already found.
bool enabled(AppDelegate& app, const QAction* item)
{
    return app.statusItem()->statusMenu().validateMenuItem(item);
}

// The submenu of a top-level item, when it has at least one item.
QMenu* filledSubmenu(QMenu* menu, const QString& title)
{
    QAction* found = item(menu, title);
    QMenu* sub = found ? found->menu() : nullptr;
    // A missing item, an item without a submenu and an empty submenu all give null, so a caller
    // that has checked the pointer may take actions().first().
    return sub && !sub->actions().isEmpty() ? sub : nullptr;
}

// Belongs right after writeSensors(): the cases write the new values, call this, then wait for the
// model to react before they read it.
void refreshWatch()
{
    SystemWatch::shared().refreshIfTesting();
}

// The common base of the runs that are started through the model: no lid, no action afterwards.
// The caller adds what the kind needs, such as customSeconds for custom, or untilHour and
// untilMinute for until. With preventDisplay false, only the system declarations are expected
// later.
RunSpec specOf(RunSpec::Kind kind, bool preventDisplay = true)
{
    RunSpec spec;
    spec.kind = kind;
    spec.preventDisplay = preventDisplay;
    spec.thenAction = QStringLiteral("none");
    spec.lid = false;
    return spec;
}

// Make is a type with a static make(), because the views take different services in their
// constructors and one template can then render either.
template <typename Make> Detail renderFresh(AppDelegate& app)
{
    // Made and gone around the one render.
    const std::unique_ptr<QWidget> view = Make::make(app);
    return renderOnce(*view);
}

struct MakeRoot {
    static std::unique_ptr<QWidget> make(AppDelegate& app)
    {
        return std::make_unique<RootView>(app.model(), app.screenServices());
    }
};
// Must keep the same make() signature as MakeRoot, which is all that renderFresh relies on.
struct MakeSettings {
    static std::unique_ptr<QWidget> make(AppDelegate& app)
    {
        return std::make_unique<SettingsView>(app.model(), app.settingsServices());
    }
};

// A Detail that holds a text is a failure, so the first view that cannot be drawn ends the case,
// with a prefix that tells which of the two it was.
Async<Detail> screensBeforeStart(AppDelegate& app)
{
    co_await reset();
    if (const Detail detail = renderFresh<MakeRoot>(app))
        co_return QStringLiteral("始める前: ") + *detail;
    if (const Detail detail = renderFresh<MakeSettings>(app))
        co_return QStringLiteral("設定: ") + *detail;
    co_return std::nullopt;
}

// The three findings are collected rather than returned at the first one, so a report shows
// whether phase, declarations and mark went wrong together. The two cases after it do not reset
// and build on the stopped state left here.
Async<Detail> stoppedHoldsNothing(AppDelegate& app)
{
    co_await reset();
    QStringList findings;
    const Phase phase = app.model().phase();
    if (phase != Phase::setup)
        findings << QStringLiteral("画面が ") + phaseName(phase);
    const HeldTypes held = assertionTypes();
    if (!held.empty())
        findings << QStringLiteral("宣言 ") + heldText(held);
    if (status(app).shown)
        findings << QStringLiteral("印が出ている");
    co_return joined(findings);
}

Async<Detail> stoppedMenu(AppDelegate& app)
{
    const MenuPtr menu = freshMenu(app);
    QStringList findings;
    const QList<UserPreset>& quick = UserPreset::quickStarts();
    // The predicate returns the found action, and a non-null pointer counts. The result is thus
    // how many quick starts the menu shows, not how many are defined.
    const auto quickShown =
        std::count_if(quick.begin(), quick.end(), [&](const UserPreset& p) { return item(menu.get(), p.name); });
    if (quickShown != 2)
        findings << QStringLiteral("すぐに始める ") + num(quickShown) + QStringLiteral("件");
    const QAction* durations = item(menu.get(), L(QStringLiteral("時間で始める")));
    // -1 stands for a missing item or submenu. A list size is never negative, so it cannot pass
    // for a match, and the finding shows it.
    const qint64 durationCount = durations && durations->menu() ? durations->menu()->actions().size() : -1;
    if (durationCount != DurationOption::all().size())
        findings << QStringLiteral("時間で始める ") + num(durationCount) + QStringLiteral("件");
    if (item(menu.get(), L(QStringLiteral("停止"))))
        findings << QStringLiteral("停止がある");
    co_return joined(findings);
}

// Starts the run that the following cases pause, resume, lengthen, shorten and finally stop. It
// relies on the stopped state from before and does no reset of its own.
Async<Detail> startThirtyMinutes(AppDelegate& app)
{
    const MenuPtr menu = freshMenu(app);
    QMenu* sub = filledSubmenu(menu.get(), L(QStringLiteral("時間で始める")));
    if (!sub)
        co_return QStringLiteral("時間で始めるがない");
    // The first entry of the submenu has to be the 30-minute one; the remaining time and the title
    // below are checked against that.
    sub->actions().first()->trigger();
    co_await suspendFor(settleMs);
    AppModel& model = app.model();
    QStringList findings;
    if (!(model.phase() == Phase::running && model.mode() == GuardMode::timer))
        findings << QStringLiteral("画面 ") + phaseName(model.phase()) + QStringLiteral("・") + modeName(model.mode());
    if (!within(model.remaining(), 1795, 1800))
        findings << QStringLiteral("残り ") + num(model.remaining()) + QStringLiteral(" 秒");
    const HeldTypes held = assertionTypes();
    if (held != allTypes())
        findings << QStringLiteral("宣言 ") + heldText(held);
    // The title has to read 0:30 over the whole accepted range, so also with 1799 seconds left. It
    // is trimmed because it can carry a leading space.
    const StatusItem::Status shown = status(app);
    if (!(shown.shown && shown.icon == QStringLiteral("coffee") && shown.title.trimmed() == QStringLiteral("0:30")))
        findings << QStringLiteral("印 ") + statusText(shown);
    co_return joined(findings);
}

// Only looks at the menu and presses nothing, so the run goes on unchanged into pauseRun.
Async<Detail> runningMenu(AppDelegate& app)
{
    const MenuPtr menu = freshMenu(app);
    QStringList findings;
    if (QMenu* sub = filledSubmenu(menu.get(), L(QStringLiteral("時間で始める")));
        sub && enabled(app, sub->actions().first()))
        findings << QStringLiteral("時間で始めるが押せる");
    // The titles are UTF-8 source texts and go through L() first, so the lookup uses the same
    // wording as the menu in the current language.
    for (const char* title : {"一時停止", "−30分", "＋30分", "＋1時間", "停止"}) {
        const QString looked = L(QString::fromUtf8(title));
        if (!item(menu.get(), looked))
            findings << looked + QStringLiteral(" がない");
    }
    if (Edition::hasLid) {
        const QList<QAction*> items = menu->actions();
        // The lid item is found by its action tag, not by its title. The end check has to come
        // first below, since the iterator may be dereferenced only when an item was found.
        const auto lid = std::find_if(items.begin(), items.end(),
                                      [](const QAction* a) { return MenuActions::of(a) == MenuAction::toggleLid; });
        if (lid == items.end() || (*lid)->isChecked())
            findings << QStringLiteral("ふたの項目がオフでない");
    }
    co_return joined(findings);
}

// Leaves the run paused, which is the state resumeRun starts from.
Async<Detail> pauseRun(AppDelegate& app)
{
    AppModel& model = app.model();
    {
        const MenuPtr menu = freshMenu(app);
        if (!perform(menu.get(), L(QStringLiteral("一時停止"))))
            co_return QStringLiteral("一時停止がない");
    }
    const qint64 noted = model.remaining();
    // Longer than one second on purpose: a countdown that still ran would have moved the
    // whole-second value by at least one, so the comparison below can ask for exact equality.
    co_await suspendFor(1300);
    QStringList findings;
    if (!model.paused())
        findings << QStringLiteral("止まっていない");
    if (model.remaining() != noted)
        findings << QStringLiteral("残りが ") + num(noted) + QStringLiteral(" → ") + num(model.remaining());
    const QString icon = status(app).icon;
    if (icon != QStringLiteral("pause"))
        findings << QStringLiteral("印 ") + icon;
    // A pause keeps the declarations: the full set is expected here, just as while running.
    const HeldTypes held = assertionTypes();
    if (held != allTypes())
        findings << QStringLiteral("宣言 ") + heldText(held);
    co_return joined(findings);
}

Async<Detail> resumeRun(AppDelegate& app)
{
    AppModel& model = app.model();
    // Read while still paused, so it is the value the countdown has to continue from.
    const qint64 noted = model.remaining();
    {
        const MenuPtr menu = freshMenu(app);
        if (!perform(menu.get(), L(QStringLiteral("再開"))))
            co_return QStringLiteral("再開がない");
    }
    co_await suspendFor(200);
    QStringList findings;
    if (model.paused())
        findings << QStringLiteral("止まったまま");
    // The run is counting again during the 200 ms wait and may cross a second, hence the tolerance
    // of one.
    if (std::abs(model.remaining() - noted) > 1)
        findings << QStringLiteral("残りが ") + num(noted) + QStringLiteral(" → ") + num(model.remaining());
    const QString icon = status(app).icon;
    if (icon != QStringLiteral("coffee"))
        findings << QStringLiteral("印 ") + icon;
    co_return joined(findings);
}

// The cases before it bring the run to about 1800 + 1800 + 3600 - 1800 = 5400 seconds. Eight
// presses ask for 8 × 1800 = 14400 less, far past zero, so the result shows the lower limit of one
// minute rather than a plain subtraction.
Async<Detail> shortenToMinimum(AppDelegate& app)
{
    for (int i = 0; i < 8; ++i) {
        const MenuPtr menu = freshMenu(app);
        perform(menu.get(), L(QStringLiteral("−30分")));
    }
    co_await suspendFor(200);
    AppModel& model = app.model();
    // Up to ten seconds below the minute are accepted for the time that passes before the reading.
    // The phase is checked too, because shortening must not end the run.
    if (within(model.remaining(), 50, 60) && model.phase() == Phase::running)
        co_return std::nullopt;
    co_return QStringLiteral("残り ") + num(model.remaining()) + QStringLiteral(" 秒・") + phaseName(model.phase());
}

// Draws whatever state the previous case left and therefore must not reset: the list uses it once
// for the running screen and once for the finished one.
Async<Detail> renderScreen(AppDelegate& app)
{
    co_return renderFresh<MakeRoot>(app);
}

// Ends the run begun in startThirtyMinutes and checks what a stop by the user has to leave behind:
// no declarations, no mark, no lock file, and a history entry.
Async<Detail> stopRun(AppDelegate& app)
{
    {
        const MenuPtr menu = freshMenu(app);
        if (!perform(menu.get(), L(QStringLiteral("停止"))))
            co_return QStringLiteral("停止がない");
    }
    co_await suspendFor(settleMs);
    AppModel& model = app.model();
    QStringList findings;
    if (!(model.phase() == Phase::finished && model.finishReason() == FinishReason::user))
        findings << QStringLiteral("画面 ") + phaseName(model.phase()) + QStringLiteral("・") +
                        reasonName(model.finishReason());
    const HeldTypes held = assertionTypes();
    if (!held.empty())
        findings << QStringLiteral("宣言が残っている ") + heldText(held);
    if (status(app).shown)
        findings << QStringLiteral("印が残っている");
    if (QFile::exists(Paths::lockFile()))
        findings << QStringLiteral("ロックのファイルが残っている");
    const QList<HistoryEntry> history = model.history();
    // The empty check comes first because first() needs an entry. The newest entry must carry both
    // a guarded time and the reason "user".
    if (history.isEmpty() || !history.first().guardedSeconds || history.first().reason != QStringLiteral("user"))
        findings << QStringLiteral("履歴 ") + newestReasonText(history);
    co_return joined(findings);
}

Async<Detail> firstQuickStart(AppDelegate& app)
{
    co_await reset();
    {
        const MenuPtr menu = freshMenu(app);
        if (!perform(menu.get(), UserPreset::quickStarts().first().name))
            co_return QStringLiteral("項目がない");
    }
    co_await suspendFor(settleMs);
    AppModel& model = app.model();
    QStringList findings;
    // 60 minutes are 3600 seconds, with five allowed for the start and the wait.
    if (!(model.phase() == Phase::running && within(model.remaining(), 3595, 3600)))
        findings << phaseName(model.phase()) + QStringLiteral("・残り ") + num(model.remaining());
    if (model.lidActiveThisRun() || model.lidGuard())
        findings << QStringLiteral("ふたがオン");
    const HeldTypes held = assertionTypes();
    if (held != allTypes())
        findings << QStringLiteral("宣言 ") + heldText(held);
    co_return joined(findings);
}

Async<Detail> endlessDisplayOff(AppDelegate& app)
{
    co_await reset();
    AppModel& model = app.model();
    model.start(specOf(RunSpec::Kind::infinite, false));
    co_await suspendFor(settleMs);
    QStringList findings;
    if (!(model.phase() == Phase::running && model.mode() == GuardMode::infinite))
        findings << phaseName(model.phase()) + QStringLiteral("・") + modeName(model.mode());
    const HeldTypes held = assertionTypes();
    // With the display left alone, only the system declarations may be held; the full set would be
    // a failure here.
    if (held != systemTypes())
        findings << QStringLiteral("宣言 ") + heldText(held);
    // A run without end shows the time elapsed, which is still 0:00 after 300 ms.
    const QString title = status(app).title;
    if (title.trimmed() != QStringLiteral("0:00"))
        findings << QStringLiteral("印 ") + title;
    co_return joined(findings);
}

Async<Detail> untilThreeMinutes(AppDelegate& app)
{
    co_await reset();
    AppModel& model = app.model();
    // Only hour and minute go into the spec, so the seconds are cut off. At 10:00:40 the target is
    // 10:03:40, the run ends at 10:03:00 and about 140 seconds remain. That is why 120 to 180 is
    // accepted below instead of a value near 180.
    const QTime target = QDateTime::currentDateTime().addSecs(180).time();
    RunSpec spec = specOf(RunSpec::Kind::until);
    spec.untilHour = target.hour();
    spec.untilMinute = target.minute();
    model.start(spec);
    co_await suspendFor(settleMs);
    QStringList findings;
    if (!(model.phase() == Phase::running && model.mode() == GuardMode::timer))
        findings << phaseName(model.phase()) + QStringLiteral("・") + modeName(model.mode());
    // Converted to local time because the target came from the local clock. An invalid end gives
    // -1, which matches no hour or minute.
    const QDateTime end = model.endDate().toLocalTime();
    const int hour = end.isValid() ? end.time().hour() : -1;
    const int minute = end.isValid() ? end.time().minute() : -1;
    if (hour != target.hour() || minute != target.minute())
        findings << QStringLiteral("終わり ") + num(hour) + QStringLiteral(":") + num(minute);
    if (!within(model.remaining(), 120, 180))
        findings << QStringLiteral("残り ") + num(model.remaining());
    co_return joined(findings);
}

Async<Detail> threeSeconds(AppDelegate& app)
{
    co_await reset();
    AppModel& model = app.model();
    RunSpec spec = specOf(RunSpec::Kind::custom);
    spec.customSeconds = 3;
    model.start(spec);
    co_await suspendFor(settleMs);
    const HeldTypes started = assertionTypes();
    // Returns at once when the run did not start, since waiting for its end would then say
    // nothing.
    if (!(model.phase() == Phase::running && started == allTypes()))
        co_return QStringLiteral("始まらない: ") + phaseName(model.phase()) + QStringLiteral("・") + heldText(started);
    // Polls for at most 40 × 200 ms = 8 seconds, well over the three the run needs, and leaves as
    // soon as the phase changes. A run that never ends is reported below instead of holding up the
    // chain.
    for (int i = 0; i < 40 && model.phase() == Phase::running; ++i)
        co_await suspendFor(200);
    QStringList findings;
    if (!(model.phase() == Phase::finished && model.finishReason() == FinishReason::timeup))
        findings << phaseName(model.phase()) + QStringLiteral("・") + reasonName(model.finishReason());
    const HeldTypes held = assertionTypes();
    if (!held.empty())
        findings << QStringLiteral("宣言が残っている ") + heldText(held);
    const QList<HistoryEntry> history = model.history();
    if (history.isEmpty() || history.first().reason != QStringLiteral("timeup"))
        findings << QStringLiteral("履歴 ") + newestReasonText(history);
    co_return joined(findings);
}

// Starts above the floor of 20 and then drops below it, so that the end can be put down to the
// change. The power source is battery in both readings; only the charge moves, from 50 to 15.
Async<Detail> batteryFloor(AppDelegate& app)
{
    co_await reset();
    AppModel& model = app.model();
    writeSensors(QStringLiteral("battery"), 50, true);
    refreshWatch();
    RunSpec spec = specOf(RunSpec::Kind::infinite);
    RunConditions conditions;
    conditions.batteryFloor = 20;
    spec.conditions = conditions;
    model.start(spec);
    co_await suspendFor(settleMs);
    if (model.phase() != Phase::running)
        co_return QStringLiteral("始まらない: ") + phaseName(model.phase());
    writeSensors(QStringLiteral("battery"), 15, true);
    refreshWatch();
    co_await suspendFor(settleMs);
    QStringList findings;
    // The finish reason matters as much as the phase: a run that ended for another cause is a
    // finding.
    if (!(model.phase() == Phase::finished && model.finishReason() == FinishReason::battery))
        findings << phaseName(model.phase()) + QStringLiteral("・") + reasonName(model.finishReason());
    const HeldTypes held = assertionTypes();
    if (!held.empty())
        findings << QStringLiteral("宣言が残っている ") + heldText(held);
    co_return joined(findings);
}

Async<Detail> presetFromMenu(AppDelegate& app)
{
    co_await reset();
    AppModel& model = app.model();
    RunSpec spec = specOf(RunSpec::Kind::duration);
    spec.durationKey = QStringLiteral("1");
    model.addPreset(QStringLiteral("自己テスト"), QStringLiteral("coffee"), spec, nullptr);
    QMenu* menu = app.statusItem()->selfTestPresetMenu();
    // A QPointer turns null when its action is deleted. The menu may be rebuilt during the wait
    // below, which would leave a plain pointer dangling.
    QPointer<QAction> found;
    if (menu) {
        for (QAction* action : menu->actions()) {
            if (action->text().contains(QStringLiteral("自己テスト"))) {
                found = action;
                break;
            }
        }
    }
    if (!found) {
        // The added preset is removed on this early way out as well as at the end, so later cases
        // do not meet it.
        model.setPresets({}, nullptr, QString());
        co_return QStringLiteral("プリセットのメニューにない");
    }
    QStringList findings;
    if (found->shortcut() != QKeySequence(Qt::ALT | Qt::Key_1))
        findings << QStringLiteral("キー ") + found->shortcut().toString(QKeySequence::PortableText);
    if (!enabled(app, found))
        findings << QStringLiteral("止まっているのに押せない");
    found->trigger();
    co_await suspendFor(settleMs);
    // The duration key "1" has to give a 30-minute run, hence 1795 to 1800 seconds.
    if (!(model.phase() == Phase::running && within(model.remaining(), 1795, 1800)))
        findings << phaseName(model.phase()) + QStringLiteral("・残り ") + num(model.remaining());
    // Tested again after the wait, as the action may be gone by now; in that case there is nothing
    // left to press.
    if (found && enabled(app, found))
        findings << QStringLiteral("動いているのに押せる");
    model.setPresets({}, nullptr, QString());
    co_return joined(findings);
}

// Needs history from earlier runs, since an empty submenu fails the case. The block destroys the
// menu before the wait.
Async<Detail> recentRun(AppDelegate& app)
{
    co_await reset();
    {
        const MenuPtr menu = freshMenu(app);
        QMenu* sub = filledSubmenu(menu.get(), L(QStringLiteral("最近")));
        if (!sub)
            co_return QStringLiteral("最近が空");
        sub->actions().first()->trigger();
    }
    co_await suspendFor(settleMs);
    AppModel& model = app.model();
    const HeldTypes held = assertionTypes();
    // Asks only that the system declarations are among those held, because the repeated run may or
    // may not keep the display on. std::includes needs both ranges sorted in the same order.
    const bool holdsSystem = std::includes(held.begin(), held.end(), systemTypes().begin(), systemTypes().end());
    if (model.phase() == Phase::running && holdsSystem)
        co_return std::nullopt;
    co_return phaseName(model.phase()) + QStringLiteral("・") + heldText(held);
}

// Comes last because it expects the history file that the runs before it have written. Both paths
// are cleaned before they are compared, so a doubled or trailing slash makes no difference.
Async<Detail> writesOnlyTestFolder(AppDelegate&)
{
    QStringList findings;
    const QString used = QDir::cleanPath(Paths::configDir());
    if (used != QDir::cleanPath(configDir()))
        findings << QStringLiteral("保存先 ") + used;
    if (!QFile::exists(PresetStore::historyFile()))
        findings << QStringLiteral("テスト用の履歴がない");
    // Checks the folder name on its own as well, which still catches a wrong folder when both
    // paths above agree on it.
    if (!used.endsWith(QStringLiteral("tavrel-selftest-config")))
        findings << QStringLiteral("フォルダ名");
    co_return joined(findings);
}

// Sets a single field on fresh conditions, so conditionCase sees the effect of this one condition
// alone.
void onPowerOnly(RunConditions& conditions)
{
    conditions.whileOnPower = true;
}

void onExternalOnly(RunConditions& conditions)
{
    conditions.whileExternalDisplay = true;
}

} // namespace

// Goes through three stages: running with the condition met, waiting once off() has taken it away,
// and running again after it is given back. The callables are taken by value because off is used
// after the first waits, when a caller's temporary would be gone.
Async<Detail> conditionCase(AppDelegate& app, std::function<void(RunConditions&)> set, std::function<void()> off)
{
    co_await reset();
    AppModel& model = app.model();
    RunSpec spec = specOf(RunSpec::Kind::infinite);
    RunConditions conditions;
    set(conditions);
    spec.conditions = conditions;
    model.start(spec);
    co_await suspendFor(settleMs);
    const HeldTypes started = assertionTypes();
    if (!(model.phase() == Phase::running && started == allTypes()))
        co_return QStringLiteral("始まらない: ") + phaseName(model.phase()) + QStringLiteral("・") + heldText(started);
    // off() writes sensor values in which only the condition in question fails: battery power with
    // the display still attached, or adapter power with the display gone.
    off();
    refreshWatch();
    co_await suspendFor(settleMs);
    QStringList findings;
    if (!model.waitingReason())
        findings << QStringLiteral("待っていない");
    if (!assertionTypes().empty())
        findings << QStringLiteral("待つあいだに宣言が残っている");
    if (const QString icon = status(app).icon; icon != QStringLiteral("hourglass_empty"))
        findings << QStringLiteral("待つあいだの印 ") + icon;
    // Adapter power together with an external display meets either condition, so one restore
    // serves both callers.
    writeSensors(QStringLiteral("ac"), 80, true);
    refreshWatch();
    co_await suspendFor(settleMs);
    if (model.waitingReason())
        findings << QStringLiteral("戻っても待ったまま");
    if (const HeldTypes held = assertionTypes(); held != allTypes())
        findings << QStringLiteral("戻ったあとの宣言 ") + heldText(held);
    if (const QString icon = status(app).icon; icon != QStringLiteral("coffee"))
        findings << QStringLiteral("戻ったあとの印 ") + icon;
    // Waiting is not an end: the phase has to be running still, after the condition was lost and
    // came back.
    if (model.phase() != Phase::running)
        findings << QStringLiteral("終わってしまった");
    co_return joined(findings);
}

QList<Case> cases()
{
    // Taken as a pointer so that the lambdas can copy it: they are called after this function has
    // returned, when a reference to a local would be dangling.
    AppDelegate* a = &app();
    // The lambdas are not coroutines themselves. They call one and hand back its Async, so no
    // coroutine reads a capture after a wait.
    const auto with = [a](Async<Detail> (*check)(AppDelegate&)) { return [a, check] { return check(*a); }; };
    // With wrongOn() the expected change is two seconds short. changeFinding() allows one, so a
    // correct extension of 1800 is then reported, which shows that the check can fail.
    const qint64 extendBy = wrongOn() ? 1798 : 1800;
    // From the 30-minute start to the stop, the entries work on one and the same run, so moving,
    // adding or removing one changes what the next finds. Those from the first quick start on
    // begin with a reset, except the last, which only looks at files.
    return {
        {QStringLiteral("画面: 始める前の画面と設定の窓を描ける"), with(screensBeforeStart)},
        {QStringLiteral("止まっている: スリープ防止の宣言がなく、メニューバーの印も出ていない"),
         with(stoppedHoldsNothing)},
        {QStringLiteral("メニューバーのメニュー（停止中）: すぐに始める2件・時間で始める9件・停止はない"),
         with(stoppedMenu)},
        {QStringLiteral("「時間で始める」→「30分」: 動き出し、宣言3種・メニューバーの印 0:30 が出る"),
         with(startThirtyMinutes)},
        {QStringLiteral("動いているあいだ: 始めるメニューは押せず、一時停止・±30分・停止が並ぶ"), with(runningMenu)},
        {QStringLiteral("一時停止: 残りが止まり、印が pause になる（宣言は残る）"), with(pauseRun)},
        {QStringLiteral("再開: 止めていた分だけ終わりが延び、残りがそのまま続く"), with(resumeRun)},
        {QStringLiteral("＋30分: 残りが 1800 秒延びる"),
         [a, extendBy] { return adjust(*a, L(QStringLiteral("＋30分")), extendBy); }},
        {QStringLiteral("＋1時間: 残りが 3600 秒延びる"),
         [a] { return adjust(*a, L(QStringLiteral("＋1時間")), 3600); }},
        {QStringLiteral("−30分: 残りが 1800 秒縮む"), [a] { return adjust(*a, L(QStringLiteral("−30分")), -1800); }},
        {QStringLiteral("−30分を重ねても、最低1分は残る"), with(shortenToMinimum)},
        {QStringLiteral("画面: 動いている画面を描ける"), with(renderScreen)},
        {QStringLiteral("停止: 宣言が消え、印が消え、履歴に「停止」で残る"), with(stopRun)},
        {QStringLiteral("画面: 終わった画面を描ける"), with(renderScreen)},
        {QStringLiteral("「すぐに始める」の1つ目: 60分で始まり、ふたは使わない"), with(firstQuickStart)},
        {QStringLiteral("ディスプレイをオフで無制限: 画面の宣言だけ出ず、印は経過 0:00"), with(endlessDisplayOff)},
        {QStringLiteral("時刻で始める（3分後まで）: その時刻に終わる予定になる"), with(untilThreeMinutes)},
        {QStringLiteral("入力した時間（3秒）: 時間になったら自分で終わり、宣言が消える"), with(threeSeconds)},
        {QStringLiteral("条件「電源につないでいる間だけ」: 外すと待って宣言を外し、つなぐと戻す"),
         [a] { return conditionCase(*a, onPowerOnly, [] { writeSensors(QStringLiteral("battery"), 80, true); }); }},
        {QStringLiteral("条件「外部ディスプレイをつないでいる間だけ」: 外すと待ち、つなぐと戻す"),
         [a] { return conditionCase(*a, onExternalOnly, [] { writeSensors(QStringLiteral("ac"), 80, false); }); }},
        {QStringLiteral("条件「バッテリーが20%以下で終わる」: 15% になったら終わる"), with(batteryFloor)},
        {QStringLiteral("プリセット: メニューの Alt+1 の項目から始まり、動いているあいだは押せない"),
         with(presetFromMenu)},
        {QStringLiteral("最近: 履歴の項目から同じ内容で始まる"), with(recentRun)},
        {QStringLiteral("保存先: テスト用のフォルダにだけ書いている"), with(writesOnlyTestFolder)},
    };
}

} // namespace SelfTest
