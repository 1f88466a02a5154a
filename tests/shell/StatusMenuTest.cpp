/*
 * Checks which entries the status menu offers in each state of the model and what they do when
 * triggered. Most tests prepare settings, presets or history on disk, make the model and the item,
 * and then build a fresh menu to compare its titles in order. Entries are then triggered, and the
 * effect is read from the model, its newest history entry or the harness counters. A menu built
 * earlier keeps its old entries, so a test that changes the state builds another one, or keeps the
 * old one on purpose to see how stale entries behave.
 */
#include "shell/StatusHarness.h"

#include "menus/StandardMenus.h"
#include "model/AppInfo.h"
#include "model/DurationOption.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/PresetStore.h"
#include "model/UserPreset.h"
#include "ui/LidText.h"
#include "ui/ToolTip.h"

namespace {

// Must match the text that titles() gives for a separator.
const QString separator = QStringLiteral("---");

class StatusMenuTest : public StatusHarness {
protected:
    // The menu as it would open now.
    std::unique_ptr<QMenu> menuNow() { return item().selfTestStatusMenu(); }

    // Leaves the other fields at their defaults, so two specs with the same key compare equal.
    static RunSpec durationRun(const char* key)
    {
        RunSpec spec;
        spec.durationKey = QString::fromLatin1(key);
        return spec;
    }
    // Has to run before the model is made. The entries differ in their spec alone, so nothing else
    // can tell two runs apart.
    static void writeHistory(const QList<RunSpec>& specsNewestFirst)
    {
        QList<HistoryEntry> history;
        for (const RunSpec& spec : specsNewestFirst) {
            HistoryEntry entry;
            entry.spec = spec;
            entry.guardedSeconds = 60;
            entry.reason = QStringLiteral("user");
            history << entry;
        }
        PresetStore::save(history, PresetStore::historyFile());
    }
    // The tail of the menu, with its separator in front. The update test drops that separator with
    // mid(1) to fit the download entry in between.
    static QStringList common()
    {
        return {separator, L(QStringLiteral("ウインドウを開く")), L(QStringLiteral("設定…")),
                L(QStringLiteral("終了"))};
    }
};

TEST_F(StatusMenuTest, BetweenRunsOffersQuickStartsDurationsAndNoEmptyLists)
{
    makeModelWith(Settings());
    makeItem();
    const auto menu = menuNow();
    // Taken from the same list the application uses, so the test holds when the quick starts
    // change.
    const QList<UserPreset>& quick = UserPreset::quickStarts();

    QStringList expected{L(QStringLiteral("%@（停止しています）"), AppInfo::name()), L(QStringLiteral("すぐに始める"))};
    for (const UserPreset& preset : quick)
        expected << preset.name;
    expected << separator << L(QStringLiteral("時間で始める")) << L(QStringLiteral("最近"));
    EXPECT_EQ(titles(*menu), expected + common());

    // The first line is a heading that states the phase, so it cannot be clicked.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    QAction* first = find(*menu, quick[0].name);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_EQ(first->toolTip(), ToolTip::plain(quick[0].spec.summary()));
    QAction* recent = find(*menu, L(QStringLiteral("最近")));
    // With no history the entry stays in its place but is disabled and has no submenu, rather than
    // opening an empty list.
    EXPECT_FALSE(recent->isEnabled());
    EXPECT_FALSE(recent->menu());

    QMenu* durations = find(*menu, L(QStringLiteral("時間で始める")))->menu();
    ASSERT_TRUE(durations);
    QStringList labels;
    for (const DurationOption& option : DurationOption::all())
        labels << option.label();
    EXPECT_EQ(titles(*durations), labels);
}

// Preset entries carry the index of their preset. The test covers both the entries themselves and
// indexes that no longer fit the list.
TEST_F(StatusMenuTest, PresetItemsStartTheirPresetAndAStaleTagStartsNothing)
{
    UserPreset meeting{QUuid::createUuid(), QStringLiteral("R&D 会議"), QStringLiteral("work"), durationRun("4")};
    UserPreset unnamed{QUuid::createUuid(), QString(), QStringLiteral("bolt"), durationRun("5")};
    // Saved before the model and the item are made, so the presets are there when the menu is
    // built.
    PresetStore::save(QList<UserPreset>{meeting, unnamed}, PresetStore::presetsFile());
    AppModel& m = makeModelWith(Settings());
    makeItem();
    const auto menu = menuNow();

    const QStringList all = titles(*menu);
    const qsizetype header = all.indexOf(L(QStringLiteral("プリセット")));
    ASSERT_GE(header, 0);
    // Qt takes a single & in a menu text as a shortcut mark, so the name appears with it doubled.
    // A preset without a name is listed under its displayName().
    EXPECT_EQ(all.mid(header + 1, 3), (QStringList{QStringLiteral("R&&D 会議"), unnamed.displayName(), separator}));
    EXPECT_EQ(menu->actions()[header + 1]->toolTip(), ToolTip::plain(meeting.spec.summary()));

    // Two presets have the indexes 0 and 1, so 2 is just past the end and -1 just before the
    // start. Neither may start a run.
    item().statusMenu().perform(MenuAction::startPreset, 2);
    item().statusMenu().perform(MenuAction::startPreset, -1);
    EXPECT_EQ(m.phase(), Phase::setup);

    // header + 1 is the first preset, so this is the second one, and the newest history entry must
    // hold its spec.
    menu->actions()[header + 2]->trigger();
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.history().first().spec, unnamed.spec);
}

TEST_F(StatusMenuTest, DurationItemsTakeTheSettingsButNotTheLidMode)
{
    struct Case {
        const char* name;
        DisplayChoice display;
        bool idleCondition;
        std::optional<int> dimMinutes;
    };
    const Case cases[] = {
        {"display on, no conditions", DisplayChoice::on, false, std::nullopt},
        {"dimming after 10 minutes, a condition", DisplayChoice::dim, true, 10},
        {"display off", DisplayChoice::off, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.setDisplay(c.display);
        // Set in each case, yet the spec may carry it just when the display is to dim; in the
        // other cases it has to stay empty.
        settings.dimMinutes = 10;
        settings.thenAction = ThenAction::sleep;
        settings.conditions.untilIdle = c.idleCondition;
        AppModel& m = makeModelWith(settings);
        makeItem();
        const auto menu = menuNow();
        QMenu* durations = find(*menu, L(QStringLiteral("時間で始める")))->menu();
        durations->actions()[2]->trigger();

        ASSERT_EQ(m.phase(), Phase::running);
        // The newest history entry shows the spec that the menu built for the run.
        const RunSpec spec = m.history().first().spec;
        EXPECT_EQ(spec.kind, RunSpec::Kind::duration);
        EXPECT_EQ(spec.durationKey, DurationOption::all()[2].key);
        // Dimming still keeps the display from sleeping, so off is the one choice that gives
        // false.
        EXPECT_EQ(spec.preventDisplay, c.display != DisplayChoice::off);
        EXPECT_EQ(spec.thenAction, QStringLiteral("sleep"));
        EXPECT_FALSE(spec.lid);
        // The conditions are left out altogether when none is set, rather than stored as an empty
        // set.
        EXPECT_EQ(spec.conditions.has_value(), c.idleCondition);
        EXPECT_EQ(spec.dimMinutes, c.dimMinutes);
        // No tick has passed, so the full duration is still left.
        EXPECT_EQ(m.remaining(), DurationOption::all()[2].seconds);
    }
}

TEST_F(StatusMenuTest, RecentRunsAreTheFiveNewestDistinctOnesWithoutWatchRuns)
{
    RunSpec watch;
    watch.kind = RunSpec::Kind::watch;
    watch.appBundleID = QStringLiteral("org.example.editor");
    watch.appName = QStringLiteral("Editor");
    RunSpec infinite;
    infinite.kind = RunSpec::Kind::infinite;
    // Newest first: the watch run is dropped, the second "1" repeats the first entry, and "5"
    // would be the sixth. That leaves 1, 2, infinite, 3 and 4.
    writeHistory({durationRun("1"), watch, durationRun("2"), durationRun("1"), infinite, durationRun("3"),
                  durationRun("4"), durationRun("5")});
    // Made after the history is written, so the model finds these runs.
    AppModel& m = makeModelWith(Settings());
    makeItem();

    const QList<RunSpec> expected{durationRun("1"), durationRun("2"), infinite, durationRun("3"), durationRun("4")};
    EXPECT_EQ(item().statusMenu().recentSpecs(), expected);

    const auto menu = menuNow();
    QAction* recent = find(*menu, L(QStringLiteral("最近")));
    ASSERT_TRUE(recent->menu());
    EXPECT_TRUE(recent->isEnabled());
    QStringList summaries;
    for (const RunSpec& spec : expected)
        summaries << StandardMenus::menuText(spec.summary());
    EXPECT_EQ(titles(*recent->menu()), summaries);

    // Index 2 is the infinite run, which the mode can tell from the timed runs around it.
    recent->menu()->actions()[2]->trigger();
    EXPECT_EQ(m.mode(), GuardMode::infinite);
}

TEST_F(StatusMenuTest, TimerRunOffersItsControls)
{
    AppModel& m = startRun(QStringLiteral("3"));
    auto menu = menuNow();
    const QStringList expected =
        QStringList{L(QStringLiteral("%@ に終わります（残り %@）"), Fmt::clock(m.endDate()), Fmt::jp(5400)),
                    chipText(DisplayChoice::on, 5),
                    separator,
                    L(QStringLiteral("一時停止")),
                    L(QStringLiteral("−30分")),
                    L(QStringLiteral("＋30分")),
                    L(QStringLiteral("＋1時間")),
                    separator,
                    LidText::switchLabel(false),
                    separator,
                    L(QStringLiteral("停止"))} +
        common();
    EXPECT_EQ(titles(*menu), expected);
    // The first two lines describe the run and are not meant to be clicked.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());

    // The checks below all measure from this first end: plus 3600, then 3600 + 1800 = 5400, then
    // back to 3600. One menu serves for all three clicks.
    const QDateTime end = m.endDate();
    find(*menu, L(QStringLiteral("＋1時間")))->trigger();
    EXPECT_EQ(m.endDate(), end.addSecs(3600));
    find(*menu, L(QStringLiteral("＋30分")))->trigger();
    EXPECT_EQ(m.endDate(), end.addSecs(5400));
    find(*menu, L(QStringLiteral("−30分")))->trigger();
    EXPECT_EQ(m.endDate(), end.addSecs(3600));

    find(*menu, L(QStringLiteral("一時停止")))->trigger();
    EXPECT_TRUE(m.paused());
    // Titles are fixed when a menu is built, so the change from pause to resume shows in a new
    // one.
    menu = menuNow();
    QAction* resume = find(*menu, L(QStringLiteral("再開")));
    ASSERT_TRUE(resume);
    EXPECT_FALSE(find(*menu, L(QStringLiteral("一時停止"))));
}

TEST_F(StatusMenuTest, RunsWithoutAnEndHaveNoTimeControls)
{
    struct Case {
        const char* choice;
        QString stateLine;
    };
    const Case cases[] = {
        {"n", L(QStringLiteral("無制限（%@ 経過）"), Fmt::jp(90))},
        {"w", L(QStringLiteral("%@ が終わるまで"), QStringLiteral("電卓"))},
    };
    m_apps.apps = {{77, QStringLiteral("org.gnome.Calculator"), QStringLiteral("電卓"), QString(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        AppModel& m = makeModelWith(Settings());
        makeItem();
        m.setChoice(QString::fromLatin1(c.choice));
        // Matters for the watch run, which needs the pid of an app in the list above.
        m.setWatchPID(77);
        m.start();
        tick(90);
        // The temporary menu lives until the end of this statement; titles() returns copies of the
        // texts, so the list stays valid.
        const QStringList all = titles(*menuNow());
        EXPECT_EQ(all[0], c.stateLine);
        EXPECT_FALSE(all.contains(L(QStringLiteral("一時停止"))));
        EXPECT_FALSE(all.contains(L(QStringLiteral("＋30分"))));
        // The lid switch comes right after the two state lines, so the whole group of time
        // controls is gone together with its separator.
        EXPECT_EQ(all.mid(2, 3), (QStringList{separator, LidText::switchLabel(false), separator}));
    }
}

TEST_F(StatusMenuTest, SettingsAndWaitingLinesTellTheRunsState)
{
    Settings settings;
    settings.thenAction = ThenAction::sleep;
    settings.conditions.whileOnPower = true;
    AppModel& m = startRun(QStringLiteral("1"), settings);
    // On battery the whileOnPower condition no longer holds, which puts the run into waiting.
    m_power.setSnapshot(onBattery(50));
    ASSERT_TRUE(m.waitingReason());

    const QStringList all = titles(*menuNow());
    // The settings line joins its parts with a dot: the display choice, then what follows the run,
    // then the conditions.
    EXPECT_EQ(all[1], chipText(DisplayChoice::on, 5) + QStringLiteral(" · ") +
                          L(QStringLiteral("終わったら%@"), shortLabel(ThenAction::sleep)) + QStringLiteral(" · ") +
                          settings.conditions.summary());
    EXPECT_EQ(all[2], L(QStringLiteral("%@。再接続するまで待っています"), *m.waitingReason()));
    // Waiting adds a single line, so the separator moves from index 2 to index 3.
    EXPECT_EQ(all[3], separator);
}

TEST_F(StatusMenuTest, LidItemIsCheckedWhileInForceAndDisabledWhileBusy)
{
    AppModel& m = startRun(QStringLiteral("1"));
    auto menu = menuNow();
    QAction* lid = find(*menu, LidText::switchLabel(false));
    ASSERT_TRUE(lid);
    EXPECT_TRUE(lid->isCheckable());
    EXPECT_FALSE(lid->isChecked());
    EXPECT_TRUE(lid->isEnabled());

    lid->trigger(); // asks for the administrator step
    // The fake lid control holds the request open until completeStart(), so the busy state can be
    // examined.
    ASSERT_TRUE(m.isBusy());
    menu = menuNow();
    // The old action was destroyed with the old menu, so it has to be looked up again.
    lid = find(*menu, LidText::switchLabel(false));
    EXPECT_FALSE(lid->isEnabled());
    // Validation must agree with the flag, since a menu that is already open may ask again.
    EXPECT_FALSE(item().statusMenu().validateMenuItem(lid));

    m_lid.completeStart(AdminResult::ok());
    ASSERT_TRUE(m.lidOnNow());
    // Triggering a checkable action flips its own mark, so a new menu is needed to see the state
    // that comes from the model.
    menu = menuNow();
    lid = find(*menu, LidText::switchLabel(false));
    EXPECT_TRUE(lid->isChecked());
    EXPECT_TRUE(lid->isEnabled());
    EXPECT_TRUE(titles(*menu)[1].endsWith(L(QStringLiteral("MacBook を閉じてもスリープさせない"))));

    // The mode is in force now, so the same entry gives it back instead of asking for it again.
    lid->trigger();
    EXPECT_EQ(m_lid.releases.size(), 1);
}

TEST_F(StatusMenuTest, StartItemsAreValidatedButQuickStartsAreNot)
{
    AppModel& m = makeModelWith(Settings());
    makeItem();
    // Built before the run and kept, to stand for a menu that is still open when the run starts.
    const auto menu = menuNow();
    QAction* quick = find(*menu, UserPreset::quickStarts()[0].name);
    QAction* duration = find(*menu, L(QStringLiteral("時間で始める")))->menu()->actions()[0];
    QAction* heading = menu->actions()[0];
    const StatusMenu& status = item().statusMenu();
    EXPECT_TRUE(status.validateMenuItem(duration));

    m.setChoice(QStringLiteral("1"));
    m.start();
    EXPECT_FALSE(status.validateMenuItem(duration));
    // A quick start still counts as valid during a run, so the guard against a second start cannot
    // rest on validation.
    EXPECT_TRUE(status.validateMenuItem(quick));
    EXPECT_FALSE(status.validateMenuItem(heading)); // no action: its own flag

    // A menu left open starts nothing once the run is active.
    const QDateTime end = m.endDate();
    // An unchanged end date shows that the active run was neither replaced nor extended.
    quick->trigger();
    EXPECT_EQ(m.endDate(), end);
}

TEST_F(StatusMenuTest, CommonItemsReachTheShellAndTheUpdate)
{
    makeModelWith(Settings());
    makeItem();
    // Before the menu is built, because the download entry appears just when a newer version is
    // known.
    offerUpdate(QStringLiteral("99.0"));
    QList<QUrl> opened;
    // Replaces the opener, so the address is recorded and no browser starts.
    m_updates.setUrlOpener([&](const QUrl& url) { opened << url; });

    const auto menu = menuNow();
    const QStringList all = titles(*menu);
    const QString download = L(QStringLiteral("新しいバージョン %@ があります…"), QStringLiteral("99.0"));
    // The last five entries: the separator, the download entry, and the three common ones without
    // their own separator.
    EXPECT_EQ(all.mid(all.size() - 5), (QStringList{separator, download} + common().mid(1)));

    find(*menu, download)->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/new"))});
    // Hidden first, so that opening the window is a real change.
    m_windowVisible = false;
    find(*menu, L(QStringLiteral("ウインドウを開く")))->trigger();
    find(*menu, L(QStringLiteral("設定…")))->trigger();
    find(*menu, L(QStringLiteral("終了")))->trigger();
    EXPECT_EQ(m_windowShows, 1);
    EXPECT_EQ(m_settingsShows, 1);
    EXPECT_EQ(m_quits, 1);
}

} // namespace
