/*
 * Runs an AppModel to its end and checks what FinishedView shows and does next: the title and kept
 * time, the lid restore, the countdown, the buttons and the row that saves the run as a preset. A
 * typical test calls startRun(), ends the run with finish() and then builds the view with show(),
 * which also takes its picture. Later steps such as tick(), an answered lid release or a key press
 * change the model while the same view stays up, so the tests also prove that the view follows the
 * model. Quit requests are counted instead of ending the process.
 */
#include "ViewTest.h"

#include "model/ConfigStore.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "presets/SaveAsPresetRow.h"
#include "ui/ActionButton.h"
#include "ui/Layout.h"
#include "ui/MIcon.h"
#include "ui/ShellActions.h"
#include "ui/SubmitField.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "views/CautionLine.h"
#include "views/FinishedView.h"
#include "views/Header.h"

#include <QLabel>
#include <QTest>

namespace {

// Adds the view under test and a quit counter to what ViewTest provides. The model has to be made
// before show(), because the view is built on it.
class FinishedViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The handler captures this fixture and is kept outside it, so TearDown() has to clear it;
        // otherwise a later quit would touch a destroyed object.
        ShellActions::setQuit([this] { ++m_quits; });
    }
    void TearDown() override
    {
        // The view was built on the model and the samples, so it goes first, while the base
        // fixture still has both.
        m_view.reset();
        ShellActions::setQuit(nullptr);
        ViewTest::TearDown();
    }

    // Leaves the model in a running phase. The settings are saved before the model is made, so a
    // model that loads its configuration starts with them. With lid set, the lid guard is on
    // before the run begins, which gives finish() something to restore.
    AppModel& startRun(const Settings& settings = Settings(), bool lid = false)
    {
        ConfigStore::save(settings);
        AppModel& m = makeModel();
        m.setChoice(QStringLiteral("1"));
        if (lid) {
            m.setLidGuard(true);
            // Switching the guard on sends a request that the fake keeps open. Answering it with
            // success here means the run starts with the guard in place, not still waiting for it.
            m_lid.completeStart(AdminResult::ok());
        }
        m.start();
        EXPECT_EQ(m.phase(), Phase::running);
        return m;
    }
    static Settings endingWith(ThenAction action)
    {
        Settings s;
        s.thenAction = action;
        return s;
    }

    // Replaces the view of an earlier call, so references taken from that one are dead afterwards.
    // Nothing else here makes the window visible: the visibility checks in the tests depend on the
    // grab having shown it and laid it out.
    FinishedView& show(const QString& shot)
    {
        m_view = std::make_unique<FinishedView>(model(), *m_samples);
        m_view->resize(Layout::windowWidth, 640);
        WidgetShots::grab(m_view.get(), shot);
        return *m_view;
    }
    // Shortcuts reach only an active window, so tests that press Escape or Return call this first.
    // It gives false when the window does not become active in time, and callers assert on it.
    bool activate()
    {
        m_view->activateWindow();
        return QTest::qWaitForWindowActive(m_view.get());
    }

    int m_quits = 0;
    std::unique_ptr<FinishedView> m_view;
};

// A null widget counts as not shown, so a part the view never built and a part it hides pass the
// same check. isVisible() also needs visible ancestors, so a label inside a hidden row is not
// shown either.
bool shown(const QWidget* widget)
{
    return widget && widget->isVisible();
}

} // namespace

TEST_F(FinishedViewTest, EveryReasonHasItsTitleIconAndKeptTime)
{
    struct Case {
        FinishReason reason;
        // Battery appears twice in the table: without a floor the title falls back to 0%, with a
        // floor of 20 it names 20%.
        std::optional<int> floor;
        QString title;
    };
    const Case cases[] = {
        {FinishReason::timeup, {}, QStringLiteral("時間になりました")},
        {FinishReason::watch, {}, QStringLiteral("<label> が終了しました")},
        {FinishReason::user, {}, QStringLiteral("停止しました")},
        {FinishReason::idle, {}, QStringLiteral("処理が終わりました")},
        {FinishReason::battery, {}, QStringLiteral("バッテリーが 0% を切りました")},
        {FinishReason::battery, 20, QStringLiteral("バッテリーが 20% を切りました")},
    };
    for (const Case& c : cases) {
        const QString word = rawValue(c.reason);
        SCOPED_TRACE(word.toStdString());
        Settings s;
        s.conditions.batteryFloor = c.floor;
        AppModel& m = startRun(s);
        // The user case stops at once and must report zero seconds; the others run for 75, so the
        // kept time has both minutes and seconds to format.
        tick(c.reason == FinishReason::user ? 0 : 75);
        m.finish(c.reason);
        const qint64 kept = c.reason == FinishReason::user ? 0 : 75;
        // The suffix keeps the two battery pictures apart; without it the second would overwrite
        // the first.
        FinishedView& view =
            show(QStringLiteral("finished-") + word + (c.floor ? QStringLiteral("-floor") : QString()));

        // The label belongs to the run just made, so the placeholder can be filled in only now.
        // Titles without the placeholder pass through unchanged.
        const QString title = QString(c.title).replace(QStringLiteral("<label>"), m.runLabel());
        EXPECT_EQ(view.title()->text(), title);
        EXPECT_EQ(view.guardedLine()->text(), Fmt::jp(kept) + QStringLiteral(" 続けました。元の設定に戻しています"));
        const bool user = c.reason == FinishReason::user;
        EXPECT_EQ(view.icon()->name(), user ? QStringLiteral("stop_circle") : QStringLiteral("check_circle"));
        EXPECT_EQ(view.icon()->drawnColor(), (user ? Theme::sub() : Theme::run()).now());
        EXPECT_TRUE(view.icon()->fill());
        EXPECT_EQ(view.icon()->iconSize(), 28);
        // These runs had no lid guard and no action to follow, so neither the restore block nor
        // the countdown has anything to say.
        EXPECT_FALSE(shown(view.restoringRow()) || shown(view.restoredLine()) || shown(view.failedBlock()));
        EXPECT_FALSE(shown(view.countdownRow()) || shown(view.cancelledLine()));
    }
}

TEST_F(FinishedViewTest, ScreenStacksHeaderBoxAndButtonsWithTheirPadding)
{
    startRun();
    model().finish(FinishReason::user);
    FinishedView& view = show(QStringLiteral("finished-layout"));

    EXPECT_EQ(view.header()->geometry(), QRect(0, 0, 600, 40));
    // The box may sit inside other widgets, so its corner is mapped to the view before it is
    // compared with window coordinates.
    const QRect box(view.resultBox()->mapTo(&view, QPoint(0, 0)), view.resultBox()->size());
    EXPECT_EQ(box.topLeft(), QPoint(22, 40 + 8));
    EXPECT_EQ(box.width(), 600 - 2 * 22);
    EXPECT_EQ(view.icon()->mapTo(view.resultBox(), QPoint(0, 0)).x(), 18);
    // Margin 22, box padding 18, icon 28 and gap 12 put the title at 80.
    EXPECT_EQ(view.title()->mapTo(&view, QPoint(0, 0)).x(), 22 + 18 + 28 + 12);
    // Without a lid block or countdown, the save row follows the title row at the box's spacing.
    const QWidget* titleRow = view.icon()->parentWidget();
    ASSERT_NE(view.saveRow(), nullptr);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. The + 1 gives the
    // true edge, and 10 is the spacing. The same correction appears below for bottom() and
    // right().
    EXPECT_EQ(view.saveRow()->mapTo(view.resultBox(), QPoint(0, 0)).y(), titleRow->geometry().bottom() + 1 + 10);

    const QPoint back = view.backButton()->mapTo(&view, QPoint(0, 0));
    const QRect quit(view.quitButton()->mapTo(&view, QPoint(0, 0)), view.quitButton()->size());
    EXPECT_EQ(back.x(), 22);
    EXPECT_EQ(back.y(), box.bottom() + 1 + 14);
    EXPECT_EQ(quit.right() + 1, 600 - 22);
    // The left edge of the again button, its width and a gap of 8 must end where the quit button
    // starts, so the pair stays right-aligned whatever the text widths are.
    EXPECT_EQ(view.againButton()->mapTo(&view, QPoint(0, 0)).x() + view.againButton()->width() + 8, quit.x());
    EXPECT_EQ(view.backButton()->kind(), ActionKind::sub);
    EXPECT_EQ(view.againButton()->kind(), ActionKind::sub);
    EXPECT_EQ(view.quitButton()->kind(), ActionKind::primary);
    EXPECT_EQ(view.againButton()->parts().first().icon, QStringLiteral("replay"));
    EXPECT_EQ(view.againButton()->toolTip(), ToolTip::plain(QStringLiteral("同じ内容でもう一度始めます")));
}

// Goes through both outcomes of putting the lid setting back, success first. The fake holds the
// release until completeRelease(), which lets the test look at the view while the restore is still
// running.
TEST_F(FinishedViewTest, LidBlockFollowsTheRestore)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        AppModel& m = startRun(Settings(), true);
        m.finish(FinishReason::timeup);
        FinishedView& view = show(QStringLiteral("finished-lid-restoring"));
        ASSERT_EQ(m.lidRestore(), LidRestore::restoring);
        EXPECT_TRUE(shown(view.restoringRow()));
        // Going back and starting again wait for the restore; quitting does not.
        EXPECT_FALSE(view.backButton()->isEnabled());
        EXPECT_FALSE(view.againButton()->isEnabled());
        EXPECT_TRUE(view.quitButton()->isEnabled());

        // The same view is kept and read again, so it has to switch from the waiting row to the
        // result without being rebuilt.
        m_lid.completeRelease(ok);
        WidgetShots::grab(&view, ok ? QStringLiteral("finished-lid-restored") : QStringLiteral("finished-lid-failed"));
        EXPECT_FALSE(shown(view.restoringRow()));
        EXPECT_TRUE(view.backButton()->isEnabled());
        // Exactly one of the two results is visible: the restored line on success, the failed
        // block otherwise.
        EXPECT_EQ(shown(view.restoredLine()), ok);
        EXPECT_EQ(shown(view.failedBlock()), !ok);
        if (ok) {
            EXPECT_EQ(view.restoredLine()->text(),
                      QStringLiteral("閉じたときの設定を元に戻しました（閉じるとスリープします）"));
            continue;
        }
        EXPECT_EQ(view.failedCaution()->label()->text(),
                  QStringLiteral("閉じたときの設定を元に戻せませんでした。ターミナルで次を実行してください"));
        // The command is one this system has, and can be copied.
        EXPECT_EQ(view.commandText()->text(), QStringLiteral("sudo /var/lib/tavrel/pmset -a disablesleep 0"));
        EXPECT_TRUE(view.commandText()->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Plain text keeps the label from reading any part of the command as markup, so what is
        // copied is what is meant to run.
        EXPECT_EQ(view.commandText()->textFormat(), Qt::PlainText);
        EXPECT_EQ(view.commandText()->font().pixelSize(), 14);
        // QFontInfo describes the font that was really matched, not the one asked for, so this
        // fails if the system falls back to a proportional font.
        EXPECT_TRUE(QFontInfo(view.commandText()->font()).fixedPitch());
    }
}

TEST_F(FinishedViewTest, SettingPutBackDuringTheRunIsNamedWithItsReason)
{
    AppModel& m = startRun(Settings(), true);
    m_lid.disabled = false; // someone switched it back
    // The model learns of the change while it ticks, so the run needs some seconds before a reason
    // is there to read.
    tick(5);
    ASSERT_TRUE(m.lidReleasedReason());
    m.finish(FinishReason::user);
    // The setting is already back, so finish() need not have asked for a release. If it did, the
    // request is answered here, because the view's line is checked for a finished restore.
    if (!m_lid.pendingReleases.empty())
        m_lid.completeRelease(true);
    FinishedView& view = show(QStringLiteral("finished-lid-released"));
    ASSERT_EQ(m.lidRestore(), LidRestore::restored);
    EXPECT_EQ(view.restoredLine()->text(), QStringLiteral("閉じたときの設定は途中で通常どおりに戻りました（") +
                                               *m.lidReleasedReason() + QStringLiteral("）"));
}

// Checks each action twice: while it counts down, and after Escape has stopped it.
TEST_F(FinishedViewTest, CountdownNamesTheActionAndEscapeCancelsIt)
{
    struct Case {
        ThenAction action;
        QString counting;
        QString cancelled;
    };
    const Case cases[] = {
        {ThenAction::sleep, QStringLiteral("3秒後にスリープします"), QStringLiteral("スリープは中止しました")},
        {ThenAction::display, QStringLiteral("3秒後にディスプレイをオフにします"),
         QStringLiteral("ディスプレイをオフにするのは中止しました")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.action).toStdString());
        AppModel& m = startRun(endingWith(c.action));
        m.finish(FinishReason::timeup);
        tick(2);
        // Two ticks leave 3 and one more leaves 2, so the countdown began at 5.
        ASSERT_EQ(m.thenCountdown(), 3);
        FinishedView& view = show(QStringLiteral("finished-countdown-") + rawValue(c.action));
        EXPECT_TRUE(shown(view.countdownRow()));
        EXPECT_EQ(view.countdownText()->text(), c.counting);
        EXPECT_EQ(view.countdownText()->color(), Theme::pause());
        EXPECT_EQ(view.cancelButton()->kind(), ActionKind::raisedSmall);
        EXPECT_FALSE(shown(view.cancelledLine()));

        tick();
        // The digit occurs once in each text, so replacing it gives the expected text one second
        // later.
        EXPECT_EQ(view.countdownText()->text(), QString(c.counting).replace(QLatin1Char('3'), QLatin1Char('2')));

        ASSERT_TRUE(activate());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        // The key press may take effect only after events have run, so the test waits for the
        // model instead of reading it at once.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return m.thenCancelled(); }));
        WidgetShots::grab(&view, QStringLiteral("finished-cancelled-") + rawValue(c.action));
        EXPECT_FALSE(shown(view.countdownRow()));
        EXPECT_TRUE(shown(view.cancelledLine()));
        EXPECT_EQ(view.cancelledLine()->text(), c.cancelled);
        // Escape stops the action and must not close the application as well.
        EXPECT_EQ(m_quits, 0);
        // Two seconds were left when Escape came. Five more ticks go well past zero, so an empty
        // command list shows that the action was dropped and not just hidden.
        tick(5);
        EXPECT_TRUE(m_commands.isEmpty());
    }
}

TEST_F(FinishedViewTest, ButtonsGoBackStartAgainAndQuit)
{
    AppModel& m = startRun();
    m.finish(FinishReason::user);
    FinishedView& view = show(QStringLiteral("finished-buttons"));
    QTest::mouseClick(view.againButton(), Qt::LeftButton);
    EXPECT_EQ(m.phase(), Phase::running);

    // The again button left the finished phase, so the new run is ended before the back button is
    // tried. The same view serves both runs.
    m.finish(FinishReason::user);
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    EXPECT_EQ(m.phase(), Phase::setup);
    EXPECT_EQ(m_quits, 0);
}

TEST_F(FinishedViewTest, ReturnQuitsEvenWhileTheRestoreRuns)
{
    AppModel& m = startRun(Settings(), true);
    m.finish(FinishReason::timeup);
    // The release has not been answered, so the model is still restoring. This is the state in
    // which back and again are disabled, yet Return has to work.
    ASSERT_TRUE(m.isBusy());
    show(QStringLiteral("finished-busy"));
    ASSERT_TRUE(activate());
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    // A button pressed by its shortcut can act a moment after the key event returns, so the count
    // is awaited.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_quits == 1; }));
    EXPECT_EQ(m.phase(), Phase::finished);
}

// A model that has not run has no spec to save. The row is then absent altogether, not merely
// hidden, so callers of saveRow() must expect null.
TEST_F(FinishedViewTest, NoLastSpecShowsNoSaveRow)
{
    makeModel();
    ASSERT_FALSE(model().lastRunSpec());
    FinishedView& view = show(QStringLiteral("finished-no-spec"));
    EXPECT_EQ(view.saveRow(), nullptr);
}

TEST_F(FinishedViewTest, SavingKeepsTheTrimmedNameAndReturnStaysInTheField)
{
    AppModel& m = startRun();
    m.finish(FinishReason::timeup);
    FinishedView& view = show(QStringLiteral("finished-save"));
    SaveAsPresetRow* row = view.saveRow();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->star()->fill());
    EXPECT_EQ(row->star()->drawnColor(), Theme::accent().now());
    EXPECT_EQ(row->nameField()->placeholderText(), QStringLiteral("名前（例: 発表・会議）"));
    EXPECT_FALSE(row->saveButton()->isEnabled());

    ASSERT_TRUE(activate());
    row->nameField()->setFocus();
    // Spaces alone count as no name: the button stays disabled, and Return in the field saves
    // nothing.
    QTest::keyClicks(row->nameField(), QStringLiteral("   "));
    EXPECT_FALSE(row->saveButton()->isEnabled());
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    EXPECT_FALSE(row->savedName());

    // The spaces around the name are there to be trimmed; the stored preset and the confirmation
    // both show it without them.
    row->nameField()->setText(QStringLiteral("  会議 "));
    EXPECT_TRUE(row->saveButton()->isEnabled());
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    WidgetShots::grab(&view, QStringLiteral("finished-saved"));
    ASSERT_EQ(m.presets().size(), 1);
    EXPECT_EQ(m.presets().first().name, QStringLiteral("会議"));
    EXPECT_EQ(m.presets().first().icon, QStringLiteral("coffee"));
    // The preset takes the spec of the run that just ended, so starting it later repeats that run.
    EXPECT_EQ(m.presets().first().spec, *m.lastRunSpec());
    EXPECT_TRUE(row->star()->fill());
    EXPECT_TRUE(shown(row->savedLabel()));
    EXPECT_EQ(row->savedLabel()->text(), QStringLiteral("「会議」をプリセットに保存しました"));
    EXPECT_FALSE(shown(row->nameField()));
    EXPECT_TRUE(shown(row->editButton()));
    // The default button's shortcut would press it and quit when the press ends.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !view.quitButton()->isDown(); }));
    EXPECT_EQ(m_quits, 0);
}

TEST_F(FinishedViewTest, EditOpensThePresetJustSavedWhereverItMoved)
{
    AppModel& m = startRun();
    m.finish(FinishReason::timeup);
    int opened = 0;
    m.setOnShowSettings([&] { ++opened; });
    FinishedView& view = show(QStringLiteral("finished-edit"));
    SaveAsPresetRow* row = view.saveRow();
    row->nameField()->setText(QStringLiteral("会議"));
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    // The id is kept because the position is about to change: the next preset goes in front and
    // pushes this one to the end.
    const QUuid saved = m.presets().first().id;
    m.addPreset(QStringLiteral("あと"), QStringLiteral("coffee"), *m.lastRunSpec(), nullptr); // goes first

    QTest::mouseClick(row->editButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m.settingsTab(), SettingsTab::presets);
    EXPECT_EQ(m.selectedPresetID(), saved);

    // Once it is gone, the editor opens on a preset that exists.
    m.deletePreset(m.presets().last(), nullptr);
    // With the selection cleared, the row itself has to choose a preset, and the id it remembers
    // no longer exists.
    m.setSelectedPresetID(std::nullopt);
    QTest::mouseClick(row->editButton(), Qt::LeftButton);
    EXPECT_EQ(m.selectedPresetID(), m.presets().first().id);
}

TEST_F(FinishedViewTest, NextRunGetsAFreshSaveRow)
{
    AppModel& m = startRun();
    m.finish(FinishReason::timeup);
    FinishedView& view = show(QStringLiteral("finished-fresh"));
    view.saveRow()->nameField()->setText(QStringLiteral("会議"));
    // The address is compared below to prove that an unrelated change does not rebuild the row,
    // which would lose a half-typed name.
    const SaveAsPresetRow* first = view.saveRow();

    // Unrelated changes keep the row and what was typed.
    m.editSettings([](Settings& s) { s.thenAction = ThenAction::display; });
    EXPECT_EQ(view.saveRow(), first);
    EXPECT_EQ(view.saveRow()->nameField()->text(), QStringLiteral("会議"));

    // The view stays open through the second run. The fresh row is recognised by its empty field
    // and missing saved name, since a new row could be allocated at the old address.
    m.again();
    m.finish(FinishReason::user);
    ASSERT_NE(view.saveRow(), nullptr);
    EXPECT_TRUE(view.saveRow()->nameField()->text().isEmpty());
    EXPECT_FALSE(view.saveRow()->savedName());
}
