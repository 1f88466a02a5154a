/*
 * Fills a QMenu from the state of the app model and turns a chosen item back into a call on the
 * model, the update checker or a hook. A rebuild empties the menu, adds the run items or the idle
 * items by the phase, then the common ones, and finally sets what is enabled. A start item holds
 * no run of its own: its tag is an index, and perform() looks it up in a list fetched again at the
 * click. The builders and perform() must therefore take the same list in the same order for a
 * given action.
 */
#include "shell/StatusMenu.h"

#include "engine/AppModel.h"
#include "menus/StandardMenus.h"
#include "model/AppInfo.h"
#include "model/DurationOption.h"
#include "model/Edition.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/Settings.h"
#include "model/Tuning.h"
#include "model/UserPreset.h"
#include "services/SystemWatch.h"
#include "shell/MaskIcon.h"
#include "ui/LidText.h"
#include "ui/ToolTip.h"
#include "update/UpdateChecker.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr int recentLimit = 5;
// In seconds, the unit extend() takes: the item that reads one hour more passes 3600.
constexpr double hourStep = 3600;

// A title as the menu shows it literally: "&" is no mnemonic and a tab no shortcut column.
QString itemTitle(const QString& text)
{
    QString title = StandardMenus::menuText(text);
    return title.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

// A hook may be left unset; invoking an empty std::function would throw std::bad_function_call.
void call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// A disabled line that only informs.
void addLine(QMenu* menu, const QString& text)
{
    menu->addAction(itemTitle(text))->setEnabled(false);
}

// Keeps order and count, so that an index into the presets is also the index of their run here.
QList<RunSpec> specsOf(const QList<UserPreset>& presets)
{
    QList<RunSpec> specs;
    for (const UserPreset& preset : presets)
        specs << preset.spec;
    return specs;
}

// With no focus widget the casts of null give null, so the answer is false.
bool textHasFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
           qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

} // namespace

StatusMenu::StatusMenu(AppModel& model, SystemWatch& watch, UpdateChecker& updates, Hooks hooks)
    : m_model(model), m_watch(watch), m_updates(updates), m_hooks(std::move(hooks))
{
}

// The order matters: the old items go first, and validate() comes last because it can set the
// state only of items that are already there.
void StatusMenu::rebuildStatusMenu(QMenu* menu)
{
    menu->clear();
    // clear() leaves the submenus alive, as they are child widgets of the menu and addMenu() takes
    // no ownership. Without this line the submenus of each idle rebuild would pile up until the
    // menu itself is deleted.
    qDeleteAll(menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    // Qt menus do not show their actions' tool tips unless told to; the quick starts and presets
    // carry the summary of their run there.
    menu->setToolTipsVisible(true);
    if (m_model.phase() == Phase::running)
        addRunItems(menu);
    else
        addIdleItems(menu);
    addCommonItems(menu);
    validate(menu);
}

// Goes down into submenus through the action that opens them. The submenus also call this for
// themselves when they open, since the model can change while the parent menu stays on screen.
void StatusMenu::validate(QMenu* menu) const
{
    for (QAction* item : menu->actions()) {
        item->setEnabled(validateMenuItem(item));
        if (QMenu* sub = item->menu())
            validate(sub);
    }
}

bool StatusMenu::validateMenuItem(const QAction* item) const
{
    // Two separate conditions: between runs the model can still be busy, and a start has to wait
    // for that as well.
    const bool canStart = m_model.phase() != Phase::running && !m_model.isBusy();
    switch (MenuActions::of(item)) {
    case MenuAction::none:
        // Keeps the state the item was given when it was added, so that a disabled line of
        // information is not switched back on.
        return item->isEnabled();
    case MenuAction::startPresetFromMenu:
        // Stricter than the other starts: also off while a text field or spin box has the keyboard
        // focus.
        return canStart && !textHasFocus();
    case MenuAction::startPreset:
    case MenuAction::startDuration:
    case MenuAction::startRecent:
        return canStart;
    case MenuAction::toggleLid:
        // The item offers no switch while a lid-closed step is under way.
        return !m_model.isBusy();
    default:
        return true;
    }
}

// The limit counts the runs kept, not the entries visited, so skipped entries do not shorten the
// list. A history of A, A, a watch run, B gives A, B: a repeated run keeps the place of its first
// appearance. The history has to be in newest-first order for the result to be the newest.
QList<RunSpec> StatusMenu::recentSpecs() const
{
    QList<RunSpec> specs;
    for (const HistoryEntry& entry : m_model.history()) {
        if (specs.size() == recentLimit)
            break;
        if (entry.spec.kind == RunSpec::Kind::watch || specs.contains(entry.spec))
            continue;
        specs << entry.spec;
    }
    return specs;
}

RunSpec StatusMenu::durationSpec(const DurationOption& option, const Settings& settings)
{
    RunSpec spec;
    spec.kind = RunSpec::Kind::duration;
    spec.durationKey = option.key;
    spec.preventDisplay = settings.preventDisplaySleep;
    spec.thenAction = rawValue(settings.thenAction);
    spec.lid = false;
    // Conditions and dimming minutes are copied where the settings put them to use; otherwise the
    // spec keeps its defaults. With the display set to dim and 5 minutes, the spec carries 5; with
    // another display choice the 5 stays behind in the settings.
    if (!settings.conditions.isEmpty())
        spec.conditions = settings.conditions;
    if (settings.display() == DisplayChoice::dim)
        spec.dimMinutes = settings.dimMinutes;
    return spec;
}

// Does not ask validateMenuItem(): a click is held back by the disabled item, but a direct caller
// such as the test script gets straight through to the model.
void StatusMenu::perform(MenuAction action, int tag)
{
    switch (action) {
    case MenuAction::openWindow:
        return call(m_hooks.showWindow);
    case MenuAction::openUpdate:
        return m_updates.openPage();
    case MenuAction::togglePause:
        return m_model.togglePause();
    case MenuAction::extend:
        return m_model.extend(Tuning::adjustStep);
    case MenuAction::extendHour:
        return m_model.extend(hourStep);
    case MenuAction::shorten:
        return m_model.shorten();
    case MenuAction::toggleLid:
        // Switches from the model's state at the click. The item's own check mark is no guide
        // here, as Qt has already flipped it before it emits triggered().
        return m_model.setLidWhileRunning(!m_model.lidOnNow());
    case MenuAction::stop:
        return m_model.finish(FinishReason::user, false);
    case MenuAction::startQuick:
        return startAt(specsOf(UserPreset::quickStarts()), tag);
    case MenuAction::startPreset:
        return startAt(specsOf(m_model.presets()), tag);
    case MenuAction::startRecent:
        return startAt(recentSpecs(), tag);
    case MenuAction::startDuration: {
        const QList<DurationOption>& options = DurationOption::all();
        // The same range check as in startAt(), made here because just the chosen option is turned
        // into a spec.
        if (tag < 0 || tag >= options.size())
            return;
        return m_model.start(durationSpec(options[tag], m_model.settings()));
    }
    case MenuAction::showSettings:
        return call(m_hooks.showSettings);
    case MenuAction::terminate:
        return call(m_hooks.quit);
    case MenuAction::startPresetFromMenu:
    case MenuAction::none:
        return;
    }
}

// With three presets the tags 0 to 2 start a run and 3 is dropped, as can happen when the list
// shrinks while the menu is open.
void StatusMenu::startAt(const QList<RunSpec>& specs, int tag)
{
    if (tag < 0 || tag >= specs.size())
        return;
    m_model.start(specs[tag]);
}

QAction* StatusMenu::addItem(QMenu* menu, const QString& title, MenuAction action, int tag, const QString& icon)
{
    QAction* item = menu->addAction(itemTitle(title));
    // Stored on the item for validateMenuItem() and the probes that look items up; the click below
    // uses its own captured copy, so both must get the same values.
    MenuActions::set(item, action, tag);
    if (!icon.isEmpty()) {
        // The glyph is coloured with the menu's text colour of this moment, so a changed palette
        // shows after the next rebuild. Without an image the item stays text alone.
        if (const auto image = MaskIcon::glyph(icon, menu->palette().color(QPalette::WindowText)))
            item->setIcon(*image);
    }
    // With the item as context, the connection ends when a rebuild deletes the item. The captured
    // `this` means that the StatusMenu has to outlive the items it made.
    QObject::connect(item, &QAction::triggered, item, [this, action, tag] { perform(action, tag); });
    return item;
}

// --- During a run ---

void StatusMenu::addRunItems(QMenu* menu)
{
    addLine(menu, runStateLine());
    addLine(menu, settingsLine());
    if (const auto reason = m_model.waitingReason())
        addLine(menu, L(QStringLiteral("%@。再接続するまで待っています"), *reason));
    menu->addSeparator();
    // Pausing and moving the end belong to a run with an end time; the other two modes get no such
    // controls.
    if (m_model.mode() == GuardMode::timer)
        addRunControls(menu);
    if (Edition::hasLid)
        addLidItem(menu);
    addItem(menu, L(QStringLiteral("停止")), MenuAction::stop, 0, QStringLiteral("stop"));
}

// The times are those of the rebuild and do not tick while the menu is open.
QString StatusMenu::runStateLine() const
{
    switch (m_model.mode()) {
    case GuardMode::timer:
        return L(QStringLiteral("%@ に終わります（残り %@）"), Fmt::clock(m_model.endDate()),
                 Fmt::jp(m_model.remaining()));
    case GuardMode::infinite:
        return L(QStringLiteral("無制限（%@ 経過）"), Fmt::jp(m_model.elapsed()));
    case GuardMode::watch:
        return L(QStringLiteral("%@ が終わるまで"), m_model.runLabel());
    }
    return {};
}

// The display part is present in every case, the others join it when they apply. An end action
// with no conditions and the lid mode off gives two parts with one " · " between them. The lid
// part follows the model's current state rather than the settings.
QString StatusMenu::settingsLine() const
{
    const Settings& settings = m_model.settings();
    QStringList parts{chipText(settings.display(), settings.dimMinutes)};
    if (settings.thenAction != ThenAction::none)
        parts << L(QStringLiteral("終わったら%@"), shortLabel(settings.thenAction));
    if (m_model.lidOnNow())
        parts << L(QStringLiteral("MacBook を閉じてもスリープさせない"));
    if (!settings.conditions.isEmpty())
        parts << settings.conditions.summary();
    return parts.join(QStringLiteral(" · "));
}

void StatusMenu::addRunControls(QMenu* menu)
{
    if (m_model.paused())
        addItem(menu, L(QStringLiteral("再開")), MenuAction::togglePause, 0, QStringLiteral("play_arrow"));
    else
        addItem(menu, L(QStringLiteral("一時停止")), MenuAction::togglePause, 0, QStringLiteral("pause"));
    // The labels give 30 minutes as fixed text, while the amount comes from Tuning::adjustStep for
    // extending and from the model for shortening. A change of either amount needs new labels too.
    addItem(menu, L(QStringLiteral("−30分")), MenuAction::shorten, 0, QStringLiteral("remove"));
    addItem(menu, L(QStringLiteral("＋30分")), MenuAction::extend, 0, QStringLiteral("add"));
    addItem(menu, L(QStringLiteral("＋1時間")), MenuAction::extendHour, 0, QStringLiteral("more_time"));
    menu->addSeparator();
}

void StatusMenu::addLidItem(QMenu* menu)
{
    QAction* item = addItem(menu, LidText::switchLabel(m_watch.inClamshell()), MenuAction::toggleLid);
    item->setCheckable(true);
    // setChecked() emits toggled() but not triggered(), so setting the mark here does not run the
    // action.
    item->setChecked(m_model.lidOnNow());
    menu->addSeparator();
}

// --- Between runs ---

void StatusMenu::addIdleItems(QMenu* menu)
{
    // Serves both phases without a run, setup and finished.
    addLine(menu, L(QStringLiteral("%@（停止しています）"), AppInfo::name()));
    // A header line: not every desktop's menus show the titles of sections.
    addLine(menu, L(QStringLiteral("すぐに始める")));
    const QList<UserPreset>& quick = UserPreset::quickStarts();
    for (int i = 0; i < quick.size(); ++i) {
        QAction* item = addItem(menu, quick[i].name, MenuAction::startQuick, i, quick[i].icon);
        item->setToolTip(ToolTip::plain(quick[i].spec.summary()));
    }
    // The position in this list becomes the tag, and perform() indexes m_model.presets() with it,
    // so filtering or sorting here alone would start the wrong preset.
    const QList<UserPreset> presets = m_model.presets();
    if (!presets.isEmpty()) {
        addLine(menu, L(QStringLiteral("プリセット")));
        for (int i = 0; i < presets.size(); ++i) {
            QAction* item = addItem(menu, presets[i].displayName(), MenuAction::startPreset, i, presets[i].icon);
            item->setToolTip(ToolTip::plain(presets[i].spec.summary()));
        }
    }
    menu->addSeparator();
    addDurationMenu(menu);
    addRecentMenu(menu);
}

void StatusMenu::addDurationMenu(QMenu* menu)
{
    // The menu as parent is what lets the next rebuild find the submenu and delete it.
    auto* sub = new QMenu(itemTitle(L(QStringLiteral("時間で始める"))), menu);
    const QList<DurationOption>& options = DurationOption::all();
    for (int i = 0; i < options.size(); ++i)
        addItem(sub, options[i].label(), MenuAction::startDuration, i);
    QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub] { validate(sub); });
    QAction* item = menu->addMenu(sub);
    if (const auto image = MaskIcon::glyph(QStringLiteral("timer"), menu->palette().color(QPalette::WindowText)))
        item->setIcon(*image);
}

void StatusMenu::addRecentMenu(QMenu* menu)
{
    const QString title = itemTitle(L(QStringLiteral("最近")));
    const auto image = MaskIcon::glyph(QStringLiteral("history"), menu->palette().color(QPalette::WindowText));
    const QList<RunSpec> recent = recentSpecs();
    // With nothing to repeat, a disabled item of the same title and icon stands in for the
    // submenu, so that no empty submenu opens.
    if (recent.isEmpty()) {
        QAction* item = menu->addAction(title);
        if (image)
            item->setIcon(*image);
        item->setEnabled(false);
        return;
    }
    auto* sub = new QMenu(title, menu);
    for (int i = 0; i < recent.size(); ++i)
        addItem(sub, recent[i].summary(), MenuAction::startRecent, i);
    QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub] { validate(sub); });
    QAction* item = menu->addMenu(sub);
    if (image)
        item->setIcon(*image);
}

// --- Both ---

void StatusMenu::addCommonItems(QMenu* menu)
{
    menu->addSeparator();
    // The update item comes and goes with the checker's answer at the time of the rebuild, whether
    // or not a run is active.
    if (const auto available = m_updates.availableVersion()) {
        addItem(menu, L(QStringLiteral("新しいバージョン %@ があります…"), available->version), MenuAction::openUpdate,
                0, QStringLiteral("download"));
    }
    addItem(menu, L(QStringLiteral("ウインドウを開く")), MenuAction::openWindow);
    addItem(menu, L(QStringLiteral("設定…")), MenuAction::showSettings);
    addItem(menu, L(QStringLiteral("終了")), MenuAction::terminate);
}
