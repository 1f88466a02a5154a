/*
 * Checks what the status item shows on the tray and in the window title while a run starts, ticks,
 * pauses, waits and ends. Ticks and model calls reach the item through the harness callbacks, and
 * the tests read the result from the tray record, the window counters and selfTestStatus(). Many
 * checks compare set counters before and after a step, since the item must also avoid needless
 * redraws. The rest cover when the item exists, how its menu is destroyed and how its icon is
 * drawn.
 */
#include "shell/StatusHarness.h"

#include <QImage>
#include <QTemporaryDir>

#include "model/AppInfo.h"
#include "model/Fmt.h"
#include "model/Snapshot.h"
#include "ui/AppearanceState.h"
#include "ui/MaterialSymbols.h"

#include <QImage>

namespace {

class StatusItemTest : public StatusHarness {
protected:
    void TearDown() override
    {
        // The override belongs to the process, not to the fixture, so it is cleared here even when
        // a test stopped early.
        Snapshot::setEnvForTesting(std::nullopt);
        StatusHarness::TearDown();
    }

    // With this close action the item exists during a run and not between runs, which makes its
    // coming and going testable.
    static Settings quitting()
    {
        Settings settings;
        settings.closeAction = CloseAction::quit;
        return settings;
    }
};

TEST_F(StatusItemTest, TimerRunShowsTheTimeLeftAndRedrawsOnlyOnChange)
{
    startRun(QStringLiteral("3")); // 90 minutes
    const QString name = AppInfo::name();

    EXPECT_EQ(m_windowTitle, QStringLiteral("残り 01:30:00 — ") + name);
    const StatusItem::Status status = item().selfTestStatus();
    EXPECT_TRUE(status.shown);
    EXPECT_EQ(status.icon, QStringLiteral("coffee"));
    // The item's title has a leading space; the tooltip below has the same text without it.
    EXPECT_EQ(status.title, QStringLiteral(" 1:30"));
    EXPECT_TRUE(m_tray->visible);
    EXPECT_TRUE(m_tray->hasIcon);
    EXPECT_EQ(m_tray->toolTip, QStringLiteral("1:30"));

    // The bar text rounds up to the minute: a second later only the window title moves.
    const int iconSets = m_tray->iconSets;
    // Taken after the start, so that the writes made while the item was set up do not count.
    const int toolTipSets = m_tray->toolTipSets;
    tick();
    EXPECT_EQ(m_windowTitle, QStringLiteral("残り 01:29:59 — ") + name);
    EXPECT_EQ(item().selfTestStatus().title, QStringLiteral(" 1:30"));
    EXPECT_EQ(m_tray->iconSets, iconSets);
    EXPECT_EQ(m_tray->toolTipSets, toolTipSets);

    // With the tick above 61 seconds are gone: 5339 of 5400 are left, which rounds up to 89
    // minutes, or 1:29. The text changed once on the way, so there is one more tooltip write.
    tick(60);
    EXPECT_EQ(item().selfTestStatus().title, QStringLiteral(" 1:29"));
    EXPECT_EQ(m_tray->toolTipSets, toolTipSets + 1);
}

// The text is made only when what it shows moves: once a minute, and every second in the last one.
TEST_F(StatusItemTest, TimeLeftChangesExactlyWhenItsShownValueDoes)
{
    startRun(QStringLiteral("1")); // 30 minutes
    ASSERT_EQ(m_tray->toolTip, QStringLiteral("0:30"));
    QStringList shown{m_tray->toolTip};
    int toolTipSets = m_tray->toolTipSets;
    // Stops at 1799, with one second left, so the run does not end inside the loop.
    for (int second = 1; second < 1800; ++second) {
        tick();
        const QString expected = Fmt::barRemaining(1800 - second);
        ASSERT_EQ(item().selfTestStatus().title, QStringLiteral(" ") + expected) << second;
        // The expected count grows just when the formatted text differs from the last one.
        // Comparing it on each tick catches a needless write as well as a missed one.
        if (expected != shown.last()) {
            shown << expected;
            ++toolTipSets;
        }
        ASSERT_EQ(m_tray->toolTipSets, toolTipSets) << second;
    }
    // With 60 seconds left the text is 0:01, and with 59 it is already in seconds. That gives 30
    // minute texts and 59 second texts.
    EXPECT_EQ(shown.size(), 30 + 59); // 0:30 to 0:01, then 59秒 to 1秒
}

TEST_F(StatusItemTest, RunsWithoutAnEndShowTheTimeGone)
{
    // The watched app must be in the list under pid 77, the pid set below; its name appears in the
    // window title.
    m_apps.apps = {{77, QStringLiteral("org.gnome.Calculator"), QStringLiteral("電卓"), QString(), true}};
    const std::pair<const char*, QString> cases[] = {
        {"n", QStringLiteral("00:01:05 経過 — ")},
        {"w", QStringLiteral("電卓 監視中 — ")},
    };
    for (const auto& [choice, title] : cases) {
        SCOPED_TRACE(choice);
        AppModel& m = makeModelWith(Settings());
        makeItem();
        m.setChoice(QString::fromLatin1(choice));
        m.setWatchPID(77);
        m.start();
        tick(65);
        EXPECT_EQ(m_windowTitle, title + AppInfo::name());
        // Time gone rounds down, unlike time left: 65 seconds show as 0:01, where a remaining time
        // of 65 would show 0:02.
        EXPECT_EQ(item().selfTestStatus().title, QStringLiteral(" 0:01"));
    }
}

TEST_F(StatusItemTest, PauseAndWaitingChangeTheIconAndRewriteTheTitle)
{
    Settings settings;
    // This condition lets the test put the run into waiting later by switching the fake power
    // source to battery.
    settings.conditions.whileOnPower = true;
    AppModel& m = startRun(QStringLiteral("3"), settings);
    EXPECT_EQ(item().selfTestStatus().icon, QStringLiteral("coffee"));

    int iconSets = m_tray->iconSets;
    int toolTipSets = m_tray->toolTipSets;
    m.togglePause();
    EXPECT_EQ(item().selfTestStatus().icon, QStringLiteral("pause"));
    EXPECT_EQ(m_tray->iconSets, iconSets + 1);
    // A new icon writes the title again, even when its text stayed.
    EXPECT_EQ(m_tray->toolTipSets, toolTipSets + 1);
    m.togglePause();
    EXPECT_EQ(item().selfTestStatus().icon, QStringLiteral("coffee"));

    // Read again, because resuming has set an icon too; the check below counts the change to
    // waiting alone.
    iconSets = m_tray->iconSets;
    // Leaving external power breaks the condition, and the run waits instead of ending.
    m_power.setSnapshot(onBattery(50));
    ASSERT_TRUE(m.waitingReason());
    EXPECT_EQ(item().selfTestStatus().icon, QStringLiteral("hourglass_empty"));
    EXPECT_EQ(m_tray->iconSets, iconSets + 1);
}

TEST_F(StatusItemTest, ItemFollowsThePhaseAndTheCloseAction)
{
    AppModel& m = makeModelWith(quitting());
    makeItem();
    // makeItem() does not update the item by itself, and no phase has changed yet, so the first
    // update is called here.
    item().updateStatusItem(); // at launch
    EXPECT_FALSE(item().exists());
    EXPECT_EQ(m_windowTitle, AppInfo::name());
    EXPECT_EQ(m_windowShows, 0); // the window is visible already

    // The shell updates the item when the close action changes.
    m.editSettings([](Settings& s) { s.closeAction = CloseAction::menubar; });
    item().updateStatusItem();
    EXPECT_TRUE(item().exists());
    EXPECT_TRUE(m_tray->visible);
    // Without a run there is no time to show: the title is empty and the tooltip falls back to the
    // application's name.
    EXPECT_EQ(item().selfTestStatus().title, QString());
    EXPECT_EQ(m_tray->toolTip, AppInfo::name());

    m.editSettings([](Settings& s) { s.closeAction = CloseAction::quit; });
    item().updateStatusItem();
    EXPECT_FALSE(item().exists());
    EXPECT_FALSE(m_tray->visible);
    // The tray must let go of the menu together with the item, or it would keep offering a menu
    // that belongs to nothing.
    EXPECT_FALSE(m_tray->menu);
    const StatusItem::Status status = item().selfTestStatus();
    EXPECT_FALSE(status.shown);
    EXPECT_EQ(status.icon, QString());
    EXPECT_EQ(status.title, QString());
}

// Ending a run with the quit close action removes the item. If the window were hidden as well,
// nothing would be left to reach the application by, so the window is shown again, except in
// snapshot mode.
TEST_F(StatusItemTest, RunEndingWithQuitRemovesTheItemAndBringsBackAHiddenWindow)
{
    struct Case {
        const char* name;
        bool windowVisible;
        bool snapshot;
        int shows;
    };
    const Case cases[] = {
        {"hidden window", false, false, 1},
        {"visible window", true, false, 0},
        {"hidden in snapshot mode", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the run, and cleared explicitly for the other cases so that no case inherits
        // it from the one before.
        Snapshot::setEnvForTesting(
            c.snapshot ? std::optional(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/dev/null")}})
                       : std::nullopt);
        // The harness counter runs on across the loop, so each case starts from zero.
        m_windowShows = 0;
        AppModel& m = startRun(QStringLiteral("1"), quitting());
        EXPECT_TRUE(item().exists());
        // Hidden after the start, so that it is the end of the run that has to bring the window
        // back.
        m_windowVisible = c.windowVisible;

        m.finish(FinishReason::user);
        EXPECT_FALSE(item().exists());
        EXPECT_EQ(m_windowShows, c.shows);
        // The showWindow hook sets m_windowVisible, so the first case is checked here too. The
        // snapshot case stays hidden and is skipped.
        if (m_windowVisible) { // a window left hidden gets its title when it is shown
            EXPECT_EQ(m_windowTitle, AppInfo::name());
        }
    }
}

TEST_F(StatusItemTest, AHiddenWindowGetsNoTitleAndAShownOneOnlyNewOnes)
{
    Settings settings;
    settings.closeAction = CloseAction::menubar;
    startRun(QStringLiteral("3"), settings);
    m_windowVisible = false;
    const int sets = m_windowTitleSets;
    tick(5);
    EXPECT_EQ(m_windowTitleSets, sets);

    // Shown again, as the shell does: the current title once, then one a second.
    m_windowVisible = true;
    // 5 of 5400 seconds are gone, so the title reads 01:29:55. The ticks missed while hidden are
    // not made up one by one.
    item().refreshTitles();
    EXPECT_EQ(m_windowTitle, QStringLiteral("残り 01:29:55 — ") + AppInfo::name());
    // The same title again is not written, so the count below is one higher and not two.
    item().refreshTitles();
    EXPECT_EQ(m_windowTitleSets, sets + 1);
    tick();
    EXPECT_EQ(m_windowTitleSets, sets + 2);
}

TEST_F(StatusItemTest, StopFromItsOwnMenuRemovesTheItemSafely)
{
    AppModel& m = startRun(QStringLiteral("1"), quitting());
    QMenu& menu = openMenu();
    // QPointer turns null when the menu is destroyed, which lets the test see the moment of
    // deletion.
    QPointer<QMenu> guard(&menu);
    QAction* stop = find(menu, QStringLiteral("停止"));
    ASSERT_TRUE(stop);

    // The trigger ends the run and removes the item while the menu's own action is still emitting.
    // Deleting the menu at once would destroy the sender in the middle of its signal.
    stop->trigger();
    EXPECT_EQ(m.phase(), Phase::finished);
    EXPECT_FALSE(item().exists());
    // The menu whose item ended the run goes after its signal has returned.
    EXPECT_TRUE(guard);
    // Runs the pending deletion that an event loop would otherwise carry out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_F(StatusItemTest, SnapshotProbesWorkWhateverThePhase)
{
    makeModelWith(quitting());
    makeItem();
    // Without an item the probe reports that there is none instead of failing.
    EXPECT_EQ(item().snapshotStatusItem(QStringLiteral("/tmp/none.png")), QStringLiteral("status item: none"));

    // Forces the item into being although no run is active and the close action is quit.
    item().ensureStatusItemForSnapshot();
    EXPECT_TRUE(item().selfTestStatus().shown);
    EXPECT_EQ(item().selfTestStatus().icon, QStringLiteral("coffee"));
    // The image is the icon as drawn for the tray.
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("item-menubar.png"));
    const QString line = item().snapshotStatusItem(path);
    const QImage image(path);
    EXPECT_EQ(image.height(), StatusItem::iconPoints);
    // The reported size is compared with the file read back, so the line must match what was
    // really written. The title is empty because nothing runs.
    EXPECT_EQ(line, QStringLiteral("status item: %1 %2x%3 title=").arg(path).arg(image.width()).arg(image.height()));
    // The folder does not exist, so saving fails, and the line has to say so in place of a size.
    EXPECT_EQ(item().snapshotStatusItem(dir.filePath(QStringLiteral("no/such/item.png"))),
              QStringLiteral("status item: %1 failed title=").arg(dir.filePath(QStringLiteral("no/such/item.png"))));

    EXPECT_FALSE(item().selfTestPresetMenu());
}

} // namespace

// The icon sits on the desktop's panel: a dark application still draws it in the desktop's colours.
TEST_F(StatusItemTest, IconTakesThePanelsColourNotTheApplications)
{
    MaterialSymbols::registerFont();
    AppearanceState::shared().setAppearance(Appearance::light);
    // Read while the application is light, as the reference colour for the pixels below.
    const QColor panelText = AppearanceState::shared().desktopPalette().color(QPalette::WindowText);
    AppearanceState::shared().setAppearance(Appearance::dark);
    AppModel& m = startRun(QStringLiteral("3"), Settings{});
    // Pausing changes the icon, so a new one is drawn while the application is dark.
    m.togglePause();
    // The appearance is shared by the process, so it is put back before the first check that can
    // leave the test early.
    AppearanceState::shared().setAppearance(Appearance::light);
    ASSERT_TRUE(m_tray->hasIcon);
    if (!MaterialSymbols::templateImage(QStringLiteral("pause"), 16))
        GTEST_SKIP() << "no icon font in this build";
    const QImage image = m_tray->icon.pixmap(16, 16).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Background and faint edge pixels are left out of the colour check.
            if (pixel.alpha() < 128)
                continue;
            ++inked;
            // QColor::rgb() ignores the alpha value, so partly transparent pixels compare by
            // colour alone.
            EXPECT_EQ(pixel.rgb(), panelText.rgb());
        }
    }
    // An empty image would pass the loop without a single comparison.
    EXPECT_GT(inked, 0);
}
