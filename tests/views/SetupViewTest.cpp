/*
 * Checks the setup screen on a test model: its layout to the pixel, the choice of a duration by
 * tile, segment, key, text or picker, the lid and display rows, and the footer that sums up and
 * starts a run. Input goes in at either end, through simulated mouse and keys or straight into the
 * model, and the test then looks at the other end. The time comes from m_time through a
 * process-wide footer clock, so end times are exact. The administrator step for the lid stays
 * pending until a test answers it, which is how the busy state is held still.
 */
#include "FakeNotifications.h"
#include "ViewTest.h"

#include "model/ConfigStore.h"
#include "presets/HistoryButton.h"
#include "presets/PresetsSection.h"
#include "services/Notifier.h"
#include "ui/ActionButton.h"
#include "ui/BusyIndicator.h"
#include "ui/DimMinutesMenu.h"
#include "ui/Layout.h"
#include "ui/ScrollColumn.h"
#include "ui/SegmentedChoice.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/ToolTip.h"
#include "views/BehaviorSection.h"
#include "views/CautionLine.h"
#include "views/DurationSection.h"
#include "views/DurationTile.h"
#include "views/FieldNote.h"
#include "views/FieldRow.h"
#include "views/Header.h"
#include "views/InfoTip.h"
#include "views/LidSection.h"
#include "views/OtherChoiceSection.h"
#include "views/SectionTitle.h"
#include "views/SetupFooter.h"
#include "views/SetupView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <memory>

namespace {

// Tests derive from this fixture, so they cannot touch the private view pointer and go through
// view() and the short accessors. Those dereference the view and are valid only after makeView.
class SetupViewTest : public ViewTest {
protected:
    // The base is set up first because the clock and the application list build on its members.
    // The clock captures this, so a test moves the footer's time by assigning m_time. The one
    // running application, with process ID 501, is what the picker test finds.
    void SetUp() override
    {
        ViewTest::SetUp();
        SetupFooter::setClockForTesting([this] { return m_time; });
        m_apps.apps = {RunningApp{501, QStringLiteral("org.example.Video"), QStringLiteral("ビデオ"), QString(), true}};
    }
    // The view goes before the clock is cleared, as its footer reads the clock; the clock must be
    // cleared because it captures a fixture that is about to be destroyed.
    void TearDown() override
    {
        m_view.reset();
        SetupFooter::setClockForTesting(nullptr);
        ViewTest::TearDown();
    }

    // Builds the model unless the test has made one and set hasModel itself, then shows the view
    // at the fixed window width. The pixel checks depend on that width.
    SetupView& makeView(const QString& shot)
    {
        if (!hasModel)
            makeModel();
        hasModel = true;
        m_view = std::make_unique<SetupView>(model(), screens(m_notifier));
        WidgetShots::grab(m_view.get(), shot, Layout::windowWidth);
        return *m_view;
    }
    SetupView& view() { return *m_view; }
    QImage shot(const QString& name) { return WidgetShots::grab(m_view.get(), name, Layout::windowWidth); }

    // Shortcuts and keyboard focus need an active window. The ASSERT ends this helper and not the
    // calling test, which goes on with its own checks.
    void activate()
    {
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    }

    OtherChoiceSection& other() { return *view().other(); }
    LidSection& lid() { return *view().behavior()->lid(); }
    SetupFooter& footer() { return *view().footer(); }
    QList<DurationTile*> tiles() { return view().durations()->tiles(); }
    // A shortcut presses its tile and clicks it when the press ends: waits for that end.
    bool tilesReleased()
    {
        return TestEnv::waitUntil([this] {
            const QList<DurationTile*> all = tiles();
            return std::none_of(all.begin(), all.end(), [](const DurationTile* t) { return t->isDown(); });
        });
    }

    // Switches the lid-closed mode on through the switch, the administrator step answered.
    void switchLidOn()
    {
        // The click alone only starts the administrator step and makes the model busy; the guard
        // is on once the step has been answered.
        QTest::mouseClick(lid().lidSwitch(), Qt::LeftButton);
        ASSERT_TRUE(model().isBusy());
        m_lid.completeStart(AdminResult::ok());
        ASSERT_TRUE(model().lidGuard());
    }

    bool hasModel = false;
    FakeNotifications m_server;
    Notifier m_notifier{m_server};

private:
    std::unique_ptr<SetupView> m_view;
};

} // namespace

TEST_F(SetupViewTest, ScreenIsHeaderContentAndFooterInOrder)
{
    SetupView& v = makeView(QStringLiteral("setup"));
    EXPECT_EQ(v.header()->geometry(), QRect(0, 0, 600, 40));
    // The content column: 22 at the sides, 4 below the header, 18 between its sections.
    const auto inView = [&](QWidget* w) { return QRect(w->mapTo(&v, QPoint(0, 0)), w->size()); };
    EXPECT_EQ(v.middle()->y(), 40);
    // The position is taken relative to the view because the section sits inside the scrolling
    // middle: 44 is the 40 of the header plus the gap of 4. The width below is 600 - 2 * 22 = 556.
    EXPECT_EQ(inView(v.presets()).topLeft(), QPoint(22, 44));
    EXPECT_EQ(v.presets()->width(), 556);
    EXPECT_EQ(v.durations()->y(), v.presets()->geometry().bottom() + 1 + 18);
    EXPECT_EQ(v.other()->y(), v.durations()->geometry().bottom() + 1 + 18);
    EXPECT_EQ(v.behavior()->y(), v.other()->geometry().bottom() + 1 + 18);
    EXPECT_EQ(v.footer()->y(), v.middle()->geometry().bottom() + 1);
    EXPECT_EQ(v.footer()->geometry().right(), 599);
    EXPECT_EQ(v.footer()->geometry().bottom(), v.height() - 1);

    // Nine tiles, three equal columns 8 apart, 54 high.
    const QList<DurationTile*> t = tiles();
    ASSERT_EQ(t.size(), 9);
    // Two gaps of 8 leave 556 - 16 = 540 for three columns, which is 180 each.
    EXPECT_EQ(t.at(0)->size(), QSize(180, 54));
    // right() is the last pixel inside the tile, hence the - 1. With the first tile from 0 to 179
    // and the next at 188, the gap is 188 - 179 - 1 = 8.
    EXPECT_EQ(t.at(1)->x() - t.at(0)->geometry().right() - 1, 8);
    EXPECT_EQ(t.at(3)->y() - t.at(0)->geometry().bottom() - 1, 8);
    EXPECT_EQ(t.at(8)->size(), QSize(180, 54));
    EXPECT_EQ(t.at(0)->accessibleName(), QStringLiteral("30 分"));
    EXPECT_EQ(t.at(8)->option().key, QStringLiteral("9"));
    // The texts that name the keys speak of Ctrl.
    EXPECT_EQ(v.durations()->title()->note()->text(), QStringLiteral("Ctrl+1〜Ctrl+9"));
    EXPECT_EQ(t.at(4)->hintText(), QStringLiteral("Ctrl+5"));
    EXPECT_EQ(t.at(4)->toolTip(), ToolTip::plain(QStringLiteral("Ctrl+5 でも選べます")));
    // The first showing refreshes the running applications and changes no choice.
    EXPECT_EQ(model().runningApps().size(), 1);
    EXPECT_EQ(model().choice(), DurationOption::defaultKey);
}

// On first start the screen fits the window's 640 pixels; what does not fit scrolls between the
// header and the footer, and a control reached with Tab is scrolled into view.
TEST_F(SetupViewTest, FirstStartFitsAndTheMiddleScrollsBetweenHeaderAndFooter)
{
    SetupView& v = makeView(QStringLiteral("setup-first-start"));
    EXPECT_LE(v.height(), 640);
    EXPECT_LE(v.sizeHint().height(), 640);
    EXPECT_GE(v.footer()->height(), v.footer()->sizeHint().height());

    // The limit caps the size hint and does not resize the window, so the test applies the new
    // hint itself below.
    v.setHeightLimit(420);
    shot(QStringLiteral("setup-short-screen"));
    EXPECT_LE(v.sizeHint().height(), 420);
    v.resize(v.width(), v.sizeHint().height());
    WidgetShots::settle();
    EXPECT_TRUE(v.middle()->scrolls());
    EXPECT_EQ(v.header()->y(), 0);
    EXPECT_EQ(v.footer()->geometry().bottom(), v.height() - 1);
    // The footer keeps exactly its hinted height, so all of the missing room is taken from the
    // middle.
    EXPECT_EQ(v.footer()->height(), v.footer()->sizeHint().height());

    // The lid switch lies below the fold until the focus reaches it.
    activate();
    SwitchToggle* lidSwitch = lid().lidSwitch();
    // The switch is mapped into the viewport and must lie in it completely; a switch cut off at
    // the edge counts as not visible.
    const auto visibleInMiddle = [&] {
        const QRect r(lidSwitch->mapTo(v.middle()->viewport(), QPoint(0, 0)), lidSwitch->size());
        return v.middle()->viewport()->rect().contains(r);
    };
    EXPECT_FALSE(visibleInMiddle());
    QWidget* focus = view().durations()->tiles().at(0);
    focus->setFocus(Qt::TabFocusReason);
    // Key events go to the widget that has the focus, as from a real keyboard, or to the view if
    // none has it. The bound of 60 ends the loop if the focus never arrives, and the ASSERT below
    // then reports it.
    for (int i = 0; i < 60 && !lidSwitch->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &v, Qt::Key_Tab);
    ASSERT_TRUE(lidSwitch->hasFocus());
    EXPECT_TRUE(visibleInMiddle());
    shot(QStringLiteral("setup-short-screen-scrolled"));
}

// The middle scrolls as far as its last section and no further: a wrapping text's minimum height
// (at the narrowest width) adds no blank room. Without a limit, as in a snapshot, nothing scrolls.
TEST_F(SetupViewTest, TheMiddleScrollsToItsLastSectionAndAWholeScreenNotAtAll)
{
    SetupView& v = makeView(QStringLiteral("setup"));
    QWidget* content = v.middle()->widget();
    v.setHeightLimit(420);
    v.resize(v.width(), v.sizeHint().height());
    WidgetShots::settle();
    ASSERT_TRUE(v.middle()->scrolls());
    // The content must be as high as it needs at the width it really has. A greater height would
    // show as blank room below the last section.
    EXPECT_EQ(content->height(), content->heightForWidth(v.middle()->viewport()->width()));

    // QWIDGETSIZE_MAX is Qt's own value for an unlimited size, so the view is free to take its
    // whole height again.
    v.setHeightLimit(QWIDGETSIZE_MAX);
    v.resize(v.width(), v.sizeHint().height());
    WidgetShots::settle();
    shot(QStringLiteral("setup-whole"));
    EXPECT_GT(v.height(), 420);
    EXPECT_FALSE(v.middle()->scrolls());
    EXPECT_EQ(v.middle()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(v.footer()->geometry().bottom(), v.height() - 1);
}

TEST_F(SetupViewTest, EveryChoiceShowsItsTileSegmentAndDetail)
{
    makeView(QStringLiteral("setup-start"));
    // One row per choice with what must be selected for it. Either the tile or the segment is -1,
    // because a choice belongs to the tiles or to the other ways, never to both.
    struct Case {
        QString choice;
        int tile;    // -1: none
        int segment; // -1: none
    };
    QList<Case> cases{{OtherChoice::until, -1, 0},
                      {OtherChoice::custom, -1, 1},
                      {OtherChoice::watch, -1, 2},
                      {OtherChoice::infinite, -1, 3}};
    // Keys count from 1 and tiles from 0, so choice 3 is expected on tile 2.
    for (int i = 0; i < 9; ++i)
        cases << Case{QString::number(i + 1), i, -1};
    for (const Case& c : cases) {
        model().setChoice(c.choice);
        shot(QStringLiteral("setup-choice-") + c.choice);
        // All nine tiles are checked for each choice, which also catches the tile of the previous
        // choice staying selected.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(tiles().at(i)->isSelected(), i == c.tile) << c.choice.toStdString() << i;
        EXPECT_EQ(other().segments()->selectedIndexes(), c.segment < 0 ? QList<int>() : QList<int>{c.segment})
            << c.choice.toStdString();
        // The stack must show the page that the section reports for the choice, at no less than
        // detailHeight whichever page that is.
        EXPECT_EQ(other().detail()->currentWidget(), other().shownDetail());
        EXPECT_GE(other().detail()->height(), OtherChoiceSection::detailHeight);
    }

    model().setChoice(QStringLiteral("3"));
    shot(QStringLiteral("setup-choice-90"));
    DurationTile* selected = tiles().at(2);
    EXPECT_EQ(selected->option().num, QStringLiteral("90"));
    // Theme colours depend on the appearance, so now() resolves them to the value in force before
    // they are compared.
    EXPECT_EQ(selected->currentFill(), Theme::accent().now());
    EXPECT_EQ(selected->textColor(), Theme::accentInk().now());
    EXPECT_EQ(selected->hintOpacity(), 0.8);
    EXPECT_EQ(tiles().at(0)->currentFill(), Theme::surface().now());
    EXPECT_EQ(tiles().at(0)->textColor(), Theme::ink().now());
    EXPECT_EQ(tiles().at(0)->hintOpacity(), 0.55);
    // With a tile chosen there is nothing to set in the detail area, so a hint takes its place.
    EXPECT_TRUE(other().hint()->isVisible());
    EXPECT_EQ(other().hint()->text(), QStringLiteral("選ぶと、ここで時刻や時間を決めます"));
    EXPECT_EQ(other().hint()->color(), Theme::sub());
}

TEST_F(SetupViewTest, TilesAndSegmentsWriteTheChoice)
{
    makeView(QStringLiteral("setup-click"));
    QTest::mouseClick(tiles().at(6), Qt::LeftButton);
    EXPECT_EQ(model().choice(), QStringLiteral("7"));
    // A click in the tile's rounded-off corner misses it.
    QTest::mouseClick(tiles().at(0), Qt::LeftButton, {}, QPoint(1, 1));
    // Had the corner counted as a hit, the choice would have become 1.
    EXPECT_EQ(model().choice(), QStringLiteral("7"));
    QTest::mouseClick(other().segments()->segments().at(3), Qt::LeftButton);
    EXPECT_EQ(model().choice(), OtherChoice::infinite);
    EXPECT_TRUE(footer().startButton()->isEnabled());
    EXPECT_EQ(footer().title()->text(), QStringLiteral("無制限"));
}

TEST_F(SetupViewTest, CtrlAndTheKeySelectTheRowNotTheConfigDigit)
{
    makeView(QStringLiteral("setup-keys"));
    activate();
    // The last key is 3 on purpose: the checks after the loop rely on the third tile being the one
    // left selected.
    for (const auto& [key, choice] :
         {std::pair{Qt::Key_1, "1"}, std::pair{Qt::Key_7, "7"}, std::pair{Qt::Key_9, "9"}, std::pair{Qt::Key_3, "3"}}) {
        QTest::keyClick(&view(), key, Qt::ControlModifier);
        // A shortcut presses its tile for a moment before it clicks.
        EXPECT_TRUE(TestEnv::waitUntil([&] { return model().choice() == QString::fromLatin1(choice); })) << choice;
    }
    EXPECT_TRUE(tiles().at(2)->isSelected());
    // Alt and a digit belong to the presets menu of the shell.
    QTest::keyClick(&view(), Qt::Key_5, Qt::AltModifier);
    // The wait comes before the check of the choice, so that a tile pressed by mistake would have
    // had time to click and be noticed.
    ASSERT_TRUE(tilesReleased());
    EXPECT_EQ(model().choice(), QStringLiteral("3"));
}

TEST_F(SetupViewTest, CustomChoiceTakesTheKeyboardAndTypingChoosesIt)
{
    makeView(QStringLiteral("setup-custom"));
    activate();
    QTest::mouseClick(other().segments()->segments().at(1), Qt::LeftButton);
    EXPECT_EQ(model().choice(), OtherChoice::custom);
    // The focus moves through the event loop after the click, and the typing below needs it in
    // place.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return other().customField()->hasFocus(); }));
    EXPECT_EQ(other().customField()->width(), OtherChoiceSection::customWidth);
    EXPECT_EQ(other().customField()->placeholderText(), QStringLiteral("1h30m"));
    // The custom way is chosen but still empty, so there is no length to run for: start is locked
    // and the title asks for one.
    EXPECT_FALSE(footer().startButton()->isEnabled());
    EXPECT_EQ(footer().title()->text(), QStringLiteral("時間を入力してください"));
    EXPECT_EQ(footer().title()->color(), Theme::sub());

    QTest::keyClicks(other().customField(), QStringLiteral("1h30m"));
    EXPECT_EQ(model().customText(), QStringLiteral("1h30m"));
    EXPECT_TRUE(footer().startButton()->isEnabled());
    EXPECT_EQ(footer().title()->color(), Theme::ink());
    shot(QStringLiteral("setup-custom-typed"));

    // Typed text elsewhere (a preset, the status menu) chooses the typed length too.
    model().setChoice(QStringLiteral("2"));
    model().setCustomText(QStringLiteral("abc"));
    // Setting the text moves the choice from 2 to custom even though the text cannot be read as a
    // time. The footer then names the problem and quotes the text.
    EXPECT_EQ(model().choice(), OtherChoice::custom);
    EXPECT_EQ(other().customField()->text(), QStringLiteral("abc"));
    EXPECT_FALSE(footer().startButton()->isEnabled());
    EXPECT_EQ(footer().title()->text(), QStringLiteral("時間として読めません"));
    EXPECT_EQ(footer().detail()->text(), QStringLiteral("「abc」"));
}

TEST_F(SetupViewTest, PickersChooseTheirWayButPickingNoneChangesNothing)
{
    makeView(QStringLiteral("setup-pickers"));
    // The choice is still a tile at this point, so setting a time has to switch it as well as
    // store the time.
    other().untilPicker()->setTime(QTime(18, 45));
    EXPECT_EQ(model().choice(), OtherChoice::until);
    EXPECT_EQ(model().untilTime().time(), QTime(18, 45));
    EXPECT_EQ(footer().detail()->text(), QStringLiteral("終了予定 18:45"));
    shot(QStringLiteral("setup-until"));

    model().setChoice(OtherChoice::watch);
    shot(QStringLiteral("setup-watch"));
    QComboBox* apps = other().appPicker();
    // Two entries: the request to choose, at index 0, and the one application from SetUp.
    ASSERT_EQ(apps->count(), 2);
    EXPECT_EQ(apps->itemText(0), QStringLiteral("選んでください"));
    EXPECT_EQ(apps->itemText(1), QStringLiteral("ビデオ"));
    EXPECT_EQ(footer().title()->text(), QStringLiteral("アプリを選んでください"));

    model().setChoice(QStringLiteral("4"));
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the signal is sent by hand to act as one.
    apps->setCurrentIndex(1);
    Q_EMIT apps->activated(1);
    EXPECT_EQ(model().watchPID(), 501);
    EXPECT_EQ(model().choice(), OtherChoice::watch);
    EXPECT_EQ(footer().title()->text(), QStringLiteral("ビデオ が終わるまで"));

    model().setChoice(QStringLiteral("4"));
    // Back to the entry that names no application: the stored process is cleared, but the choice
    // stays on 4, as nothing was picked to wait for.
    apps->setCurrentIndex(0);
    Q_EMIT apps->activated(0);
    EXPECT_EQ(model().watchPID(), std::nullopt);
    EXPECT_EQ(model().choice(), QStringLiteral("4"));

    // The refresh button reads the list again.
    m_apps.apps.clear();
    model().setChoice(OtherChoice::watch);
    QTest::mouseClick(other().refreshButton(), Qt::LeftButton);
    // The application list was emptied, so after the reload just the request to choose remains.
    EXPECT_EQ(apps->count(), 1);
    EXPECT_EQ(other().refreshButton()->kind(), ActionKind::small);
    EXPECT_EQ(other().refreshButton()->accessibleName(), QStringLiteral("一覧を再読み込み"));
}

TEST_F(SetupViewTest, DisplayChoiceDimsTheMinutesMenuWithoutHidingIt)
{
    // The model is made by hand so that the settings are in place before the view is built.
    // Setting hasModel stops makeView from making another one and losing them.
    makeModel();
    hasModel = true;
    model().editSettings([](Settings& s) {
        s.preventDisplaySleep = true;
        s.dimWhenIdle = true;
        s.dimMinutes = 7;
    });
    makeView(QStringLiteral("setup-display-dim"));
    BehaviorSection& b = *view().behavior();
    EXPECT_EQ(b.displayChoice()->selectedIndexes(), QList<int>{2});
    EXPECT_TRUE(b.dimMenu()->isEnabled());
    EXPECT_EQ(Themed::opacity(b.dimMenu()), 1);
    // The menu shows the stored 7 minutes as they are.
    EXPECT_EQ(b.dimMenu()->text(), QStringLiteral("7分 ▾"));
    // Remembered so that the end of the loop can be compared with it: the menu is dimmed and not
    // hidden, and so must not shift.
    const QRect menuPlace = b.dimMenu()->geometry();

    // The loop ends on segment 1, which is why the display choice is off afterwards.
    for (int segment : {0, 1}) {
        QTest::mouseClick(b.displayChoice()->segments().at(segment), Qt::LeftButton);
        shot(QStringLiteral("setup-display-%1").arg(segment));
        EXPECT_TRUE(b.dimMenu()->isVisible());
        EXPECT_FALSE(b.dimMenu()->isEnabled());
        EXPECT_EQ(Themed::opacity(b.dimMenu()), 0.4);
    }
    EXPECT_EQ(model().settings().display(), DisplayChoice::off);
    QTest::mouseClick(b.displayChoice()->segments().at(2), Qt::LeftButton);
    EXPECT_TRUE(b.dimMenu()->isEnabled());
    EXPECT_EQ(b.dimMenu()->geometry().x(), menuPlace.x());

    // The fourth entry of the menu stands for 10 minutes, as the stored value shows.
    b.dimMenu()->menu()->actions().at(3)->trigger();
    QTest::mouseClick(b.thenChoice()->segments().at(2), Qt::LeftButton);
    EXPECT_EQ(model().settings().dimMinutes, 10);
    EXPECT_EQ(model().settings().thenAction, ThenAction::sleep);
    // Saved at once: a fresh read of the settings file sees them.
    const Settings stored = ConfigStore::load();
    EXPECT_EQ(stored.dimMinutes, 10);
    EXPECT_EQ(stored.thenAction, ThenAction::sleep);
    EXPECT_EQ(stored.display(), DisplayChoice::dim);
}

TEST_F(SetupViewTest, LidRowsFollowTheDisplaysAndPower)
{
    makeView(QStringLiteral("setup-lid-open"));
    EXPECT_FALSE(lid().badgeRow()->isVisible());
    EXPECT_EQ(lid().switchRow()->label()->text(), QStringLiteral("閉じたとき"));
    EXPECT_EQ(lid().switchLabel()->text(), QStringLiteral("ノートパソコンを閉じてもスリープさせない"));
    EXPECT_TRUE(lid().lidSwitch()->isEnabled());
    EXPECT_TRUE(lid().offNote()->isVisible());
    EXPECT_FALSE(lid().cautionNote()->isVisible());
    EXPECT_EQ(lid().offText()->text(), QStringLiteral("オフのときは、閉じるとスリープします"));
    // The note and the switch sit in different rows, so the text's place inside the note is added
    // to the place of the note. The sum must match the left edge of the switch row's content.
    EXPECT_EQ(lid().offText()->x() + lid().offNote()->x(), lid().switchRow()->content()->x());

    // A second display beside the built-in one changes what switching off means: the lid can be
    // closed already, until the power or that display is unplugged.
    m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
    shot(QStringLiteral("setup-lid-external"));
    EXPECT_EQ(lid().offText()->text(),
              QStringLiteral("このままでも閉じて使えます（電源アダプタか外部ディスプレイを外すとスリープ）"));

    m_lidClosed = true;
    // Changing the flag alone notifies nobody; the watch reads it again when its displays are
    // refreshed.
    m_watch->refreshDisplays();
    shot(QStringLiteral("setup-lid-clamshell"));
    EXPECT_TRUE(lid().badgeRow()->isVisible());
    EXPECT_EQ(lid().badgeRow()->label()->text(), QStringLiteral("閉じたとき"));
    // The row label moves up to the badge row while that is shown, so it is there once and not
    // twice.
    EXPECT_TRUE(lid().switchRow()->label()->text().isEmpty());
    EXPECT_EQ(lid().switchLabel()->text(), QStringLiteral("電源アダプタや外部ディスプレイを外してもスリープさせない"));
    EXPECT_EQ(lid().offText()->text(),
              QStringLiteral("オフのままだと、電源アダプタか外部ディスプレイを外したときにスリープします"));
    EXPECT_LT(lid().badgeRow()->y(), lid().switchRow()->y());
}

TEST_F(SetupViewTest, LowBatteryBlocksOnlyASwitchThatIsOff)
{
    // Exactly 10% is the highest charge that still blocks. The 11% further down is the first that
    // does not, so the two snapshots mark both sides of the limit.
    m_power.setSnapshot(onBattery(10));
    makeView(QStringLiteral("setup-lid-low"));
    ASSERT_TRUE(m_watch->lidBlockedByBattery());
    EXPECT_FALSE(lid().lidSwitch()->isEnabled());
    // The track is faded; its text keeps the disabled colour and the info button stays clear.
    EXPECT_EQ(Themed::opacity(lid().lidSwitch()), 0.4);
    EXPECT_EQ(Themed::opacity(lid().switchBox()), 1);
    EXPECT_EQ(Themed::opacity(lid().switchLabel()), 1);
    EXPECT_EQ(Themed::opacity(lid().infoTip()), 1);
    // The tolerance allows for rounding of the alpha value: in 8 bits 0.45 becomes 115 / 255,
    // which is about 0.451.
    EXPECT_NEAR(lid().switchLabel()->palette().color(QPalette::WindowText).alphaF(), 0.45, 0.01);
    EXPECT_TRUE(lid().cautionNote()->isVisible());
    EXPECT_FALSE(lid().offNote()->isVisible());
    EXPECT_EQ(lid().caution()->label()->text(), QStringLiteral("バッテリー残量が 10% 以下のため、オンにできません"));

    m_power.setSnapshot(onBattery(11));
    shot(QStringLiteral("setup-lid-battery"));
    EXPECT_TRUE(lid().lidSwitch()->isEnabled());
    EXPECT_EQ(lid().offText()->text(), QStringLiteral("オフのときは、閉じるとスリープします"));
    switchLidOn();
    // The charge falls below the limit while the switch is on. It has to stay usable, or the user
    // could not switch the mode off, and the caution speaks of heat instead of the battery.
    m_power.setSnapshot(onBattery(9));
    shot(QStringLiteral("setup-lid-on-low"));
    EXPECT_TRUE(lid().lidSwitch()->isChecked());
    EXPECT_TRUE(lid().lidSwitch()->isEnabled());
    EXPECT_EQ(Themed::opacity(lid().lidSwitch()), 1);
    EXPECT_EQ(lid().caution()->label()->text(), QStringLiteral("カバンなど熱のこもる場所に入れないでください"));

    QTest::mouseClick(lid().lidSwitch(), Qt::LeftButton);
    EXPECT_FALSE(model().lidGuard());
    EXPECT_FALSE(lid().lidSwitch()->isChecked());
    // Switched off at 9%, it is locked at once, since switching it on again is what the low charge
    // forbids.
    EXPECT_FALSE(lid().lidSwitch()->isEnabled());
}

TEST_F(SetupViewTest, InfoTipNamesHowSwitchingOnIsConfirmed)
{
    makeView(QStringLiteral("setup-lid-info"));
    // Kept from the first state, in which the password confirms; the text is asked for again below
    // once the sensor is in use.
    const QString password = lid().infoTip()->explanation();
    EXPECT_TRUE(password.startsWith(QStringLiteral(
        "オンにすると、ノートパソコンを閉じてもスリープしません。オンにしたときに管理者のパスワードを聞かれます（")));
    EXPECT_TRUE(password.contains(QStringLiteral("バッテリー残量が 10% を切ったとき"))) << password.toStdString();

    // Confirming by fingerprint takes both, a sensor that is available and the setting enabled,
    // and the model reads each through its own refresh.
    m_touchID.enabled = true;
    m_touchID.available = TouchIDSudo::Availability::available();
    model().refreshTouchIDAvailability();
    model().refreshTouchIDSudo();
    ASSERT_TRUE(model().confirmsWithTouchID());
    EXPECT_TRUE(lid().infoTip()->explanation().startsWith(QStringLiteral(
        "オンにすると、ノートパソコンを閉じてもスリープしません。オンにしたときに指紋認証で確認します（")))
        << lid().infoTip()->explanation().toStdString();
}

TEST_F(SetupViewTest, BusyShowsTheMessageAndDisablesTheWholeScreen)
{
    makeView(QStringLiteral("setup-idle"));
    // Dimming is chosen first so that the minutes menu is enabled before the step starts.
    // Otherwise it would be disabled anyway, and the check in the busy state would prove nothing.
    model().editSettings([](Settings& s) { s.setDisplay(DisplayChoice::dim); });
    EXPECT_FALSE(footer().busyIndicator()->isVisible());
    activate();
    // The switch's text switches it too.
    QTest::mouseClick(lid().switchLabel(), Qt::LeftButton);
    ASSERT_TRUE(model().isBusy());
    shot(QStringLiteral("setup-busy"));

    EXPECT_EQ(footer().detail()->text(), *model().busyMessage());
    EXPECT_TRUE(footer().busyIndicator()->isVisible());
    EXPECT_LT(footer().busyIndicator()->x(), footer().startButton()->x());
    EXPECT_FALSE(footer().startButton()->isEnabled());
    // A sample from every part of the screen. isEnabled() is also false when a parent is disabled,
    // so it does not matter at which level the screen is locked.
    for (QWidget* w :
         std::initializer_list<QWidget*>{view().header()->historyButton(), view().header()->settingsButton(),
                                         tiles().at(0), other().segments()->segments().at(0), lid().lidSwitch(),
                                         footer().quickStarts().at(0), view().behavior()->dimMenu(), view().presets()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // What takes no clicks looks it: tiles, segments, the minutes menu.
    EXPECT_EQ(tiles().at(0)->currentOpacity(), 0.45);
    // The segments are judged by what is painted: a pixel at the left edge, halfway down, must no
    // longer have the plain surface colour once the track is faded.
    const QImage track = view().behavior()->thenChoice()->grab().toImage();
    EXPECT_NE(track.pixelColor(1, track.height() / 2), Theme::surface().now());
    EXPECT_EQ(Themed::opacity(view().behavior()->dimMenu()), 0.4);
    QTest::keyClick(&view(), Qt::Key_8, Qt::ControlModifier);
    // Gives a wrongly accepted shortcut the time to finish its press and click, so that the
    // unchanged choice below means something.
    ASSERT_TRUE(tilesReleased());
    EXPECT_EQ(model().choice(), DurationOption::defaultKey);

    // Answering the step ends the busy state, and everything locked above has to return without a
    // new view.
    m_lid.completeStart(AdminResult::ok());
    EXPECT_FALSE(model().isBusy());
    EXPECT_TRUE(tiles().at(0)->isEnabled());
    EXPECT_EQ(tiles().at(0)->currentOpacity(), 1);
    EXPECT_EQ(Themed::opacity(view().behavior()->dimMenu()), 1);
    // The switch's text is back in the ink colour as soon as the step is done.
    EXPECT_EQ(lid().switchLabel()->palette().color(QPalette::WindowText), Theme::ink().now());
    EXPECT_TRUE(footer().startButton()->isEnabled());
    EXPECT_FALSE(footer().busyIndicator()->isVisible());
    EXPECT_EQ(footer().detail()->text(), QStringLiteral("終了予定 13:00"));
}

TEST_F(SetupViewTest, FooterEndTimeMovesWithTheClock)
{
    // Half a second before the minute changes. The end time leaves out the seconds, so 60 minutes
    // from 12:00:59.5 still reads 13:00.
    m_time = at(12, 0, 59, 500);
    makeView(QStringLiteral("setup-footer"));
    EXPECT_EQ(footer().title()->text(), QStringLiteral("60 分"));
    EXPECT_EQ(footer().detail()->text(), QStringLiteral("終了予定 13:00"));
    // The fake clock stands still until it is assigned, so the footer has to look at it again by
    // itself to reach 13:01. The wait allows it up to three seconds.
    m_time = at(12, 1, 0, 100);
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return footer().detail()->text() == QStringLiteral("終了予定 13:01"); }, 3000));

    // Hidden, it does not follow the clock; shown again, it is current at once.
    view().hide();
    m_time = at(12, 2, 0, 100);
    // Nothing may happen: shown, the footer would have followed the clock within this time.
    QTest::qWait(1500);
    EXPECT_EQ(footer().detail()->text(), QStringLiteral("終了予定 13:01"));
    view().show();
    // There is no wait after show(), so the new time has to be set by the showing itself and not
    // by a later tick.
    EXPECT_EQ(footer().detail()->text(), QStringLiteral("終了予定 13:02"));
}

TEST_F(SetupViewTest, StartAndQuickStartsBeginRuns)
{
    makeView(QStringLiteral("setup-quick"));
    const QList<ActionButton*> quick = footer().quickStarts();
    ASSERT_EQ(quick.size(), 2);
    EXPECT_EQ(footer().quickStartLabel()->text(), QStringLiteral("すぐに始める"));
    for (int i = 0; i < 2; ++i) {
        // The buttons are compared with the built-in presets in the same order, each made up of an
        // icon, a name and a length as parts 0, 1 and 2.
        const UserPreset& preset = UserPreset::quickStarts().at(i);
        EXPECT_EQ(quick.at(i)->kind(), ActionKind::raisedSmall);
        EXPECT_EQ(quick.at(i)->parts().at(0).icon, preset.icon);
        EXPECT_EQ(quick.at(i)->parts().at(1).text, preset.name);
        EXPECT_EQ(quick.at(i)->parts().at(2).text, preset.spec.timeLabel());
        EXPECT_EQ(quick.at(i)->toolTip(), ToolTip::plain(preset.spec.summary()));
    }
    ActionButton* start = footer().startButton();
    EXPECT_EQ(start->kind(), ActionKind::primary);
    EXPECT_EQ(start->text(), QStringLiteral("始める ⏎"));

    // One click is enough: the preset's choice goes into the model and the run begins without the
    // start button.
    QTest::mouseClick(quick.at(0), Qt::LeftButton);
    EXPECT_EQ(model().phase(), Phase::running);
    EXPECT_EQ(model().choice(), QStringLiteral("2"));
}

TEST_F(SetupViewTest, ReturnStartsTheChosenRun)
{
    makeView(QStringLiteral("setup-return"));
    // Return acts as a shortcut of the screen, so the window has to be active before the key is
    // sent.
    activate();
    model().setChoice(QStringLiteral("5"));
    QTest::keyClick(&view(), Qt::Key_Return);
    // The key may press the start button for a moment before it clicks, as the tile shortcuts do,
    // so the phase is waited for.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return model().phase() == Phase::running; }));
    // The total is in seconds: choice 5 stands for three hours, 3 * 3600 = 10800.
    EXPECT_EQ(model().total(), 3 * 3600);
}
