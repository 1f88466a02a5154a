/*
 * Runs the screen of a running session against a model whose clock, timers, power, displays and
 * lid answer to the test. What a run depends on at its start (settings, power, displays,
 * applications, counters) is put in place first, then startRun() builds and starts the model, and
 * view() builds the screen on it. From there a test moves time with tickAt() or acts by mouse, key
 * or model call, and reads the result back from the screen's parts. The screen is built on the
 * model, so a test that needs a second run drops the old screen before it makes the next model.
 */
#include "ReadingsTest.h"
#include "support/EventCounter.h"

#include "model/ConfigStore.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "ui/ActionButton.h"
#include "ui/ConditionChip.h"
#include "ui/ElidedLabel.h"
#include "ui/Layout.h"
#include "ui/LiveText.h"
#include "ui/MIcon.h"
#include "ui/StateBadge.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/ToolTip.h"
#include "views/CautionLine.h"
#include "views/ClosedThermalRow.h"
#include "views/ProgressBar.h"
#include "views/RunningView.h"
#include "views/SystemInfoRows.h"
#include "views/ThermalRow.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <limits>

namespace {

// CPU and network counters of a machine with nothing to do.
ActivitySampler::Reader quietMachine()
{
    // The counts are shared by pointer, so copies of the returned function go on counting in one
    // place. Each reading adds 1000 to the total and 100 to the busy part: between two readings
    // the machine is 100 / 1000 = 10 % busy. The other counts stay as they were, which reads as no
    // traffic.
    auto counts = std::make_shared<ActivitySampler::Counts>();
    return [counts] {
        counts->total += 1000;
        counts->busy += 100;
        return std::optional(*counts);
    };
}

// Adds the screen to the fixture. The screen is not made in SetUp but at the first view() call, so
// that a test can first bring the model into the state the new screen has to show.
class RunningViewTest : public ReadingsTest {
protected:
    void TearDown() override
    {
        // The screen is built on the model, so it goes before the base class cleans up.
        m_view.reset();
        ViewTest::TearDown();
    }

    // A run of `choice` with the given settings, on screen at the window's width.
    AppModel& startRun(const QString& choice, const Settings& settings = Settings(), bool lid = false)
    {
        // The settings are handed over through the store alone, so they have to be saved before
        // the model is made.
        ConfigStore::save(settings);
        AppModel& m = makeModel();
        m.setChoice(choice);
        if (lid) {
            // The lid step stays open until the fake answers it. It is answered here so that the
            // run starts with lid mode settled instead of still busy.
            m.setLidGuard(true);
            m_lid.completeStart(AdminResult::ok());
        }
        m.start();
        // An ASSERT cannot be used here, as it returns without a value and this function returns
        // the model. A run that fails to start is reported, and the test goes on.
        EXPECT_EQ(m.phase(), Phase::running);
        return m;
    }
    RunningView& view(const QString& shot)
    {
        // A later call keeps the screen it has and only grabs it again. A test that starts another
        // run therefore resets m_view first, or it would get the screen of the earlier model.
        if (!m_view)
            m_view = std::make_unique<RunningView>(model(), screens(m_notifier));
        grab(shot);
        return *m_view;
    }
    // Lays the screen out afresh first: parts that came or went change its height.
    void grab(const QString& shot)
    {
        // Shown and laid out once first: wrapped lines know their heights only then.
        m_view->show();
        WidgetShots::settle();
        m_view->layout()->invalidate();
        WidgetShots::grab(m_view.get(), shot, 600);
        // Nothing on the screen may widen the window.
        EXPECT_EQ(m_view->width(), 600) << shot.toStdString();
    }
    // The clock moves to `time` and the run timer fires once.
    void tickAt(const QDateTime& time)
    {
        // The time is set before the timers fire, so that what they call already reads the new
        // time. Whole minutes can pass in one call, with a single firing for all of them.
        m_time = time;
        m_timers.fireAll();
    }
    QStringList chipTexts() const
    {
        // Needs a screen, so view() must have been called. The texts keep the order of the chips,
        // which lets a test compare the whole list.
        QStringList texts;
        for (const RunningView::Chip& chip : m_view->chips())
            texts << chip.text;
        return texts;
    }

    // Empty until view() is called, and again after a reset.
    std::unique_ptr<RunningView> m_view;
};

} // namespace

// Choice "1" is a run of 30 minutes, 1800 seconds. The test clock stands at 12:00, which gives the
// end at 12:30 and a full 00:30:00 to go.
TEST_F(RunningViewTest, TimerRunShowsItsClockBarEndAndControls)
{
    startRun(QStringLiteral("1"));
    RunningView& v = view(QStringLiteral("running-timer"));
    EXPECT_EQ(v.badge()->icon(), QStringLiteral("coffee"));
    EXPECT_EQ(v.badge()->text(), L(QStringLiteral("スリープしません")));
    EXPECT_EQ(v.badge()->color(), Theme::run());
    EXPECT_EQ(v.runLabel()->text(), model().runLabel());
    EXPECT_EQ(v.runLabel()->elideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(v.endTime()->isVisible());
    EXPECT_EQ(v.endTime()->text(), L(QStringLiteral("終了予定 %@"), QStringLiteral("12:30")));
    // Maps the label's right edge into the box: it must end 20 pixels before the box does, the
    // same padding as the badge has on the left. With a box of 556 pixels that is x = 536.
    EXPECT_EQ(v.endTime()->mapTo(v.runBox(), QPoint(v.endTime()->width(), 0)).x(), v.runBox()->width() - 20);
    EXPECT_EQ(v.remainingText()->text(), QStringLiteral("00:30:00"));
    EXPECT_EQ(v.remainingText()->color(), Theme::ink());
    // The bar shows the share that is left, not the share that is done: 1800 / 1800 = 1 at the
    // start, going down to 0.
    EXPECT_DOUBLE_EQ(v.progress()->value(), 1.0);
    EXPECT_EQ(v.progress()->color(), Theme::run());
    EXPECT_EQ(v.timerNote()->text(), L(QStringLiteral("残り時間")));
    EXPECT_EQ(v.totalText()->text(),
              L(QStringLiteral("経過 %@（全体 %@）"), QStringLiteral("00:00:00"), Fmt::jp(1800)));
    EXPECT_FALSE(v.infiniteBlock()->isVisible());
    EXPECT_FALSE(v.watchBlock()->isVisible());
    for (ActionButton* b : {v.pauseButton(), v.shortenButton(), v.extendButton(), v.stopButton()})
        EXPECT_TRUE(b->isVisible() && b->isEnabled());
    EXPECT_EQ(v.pauseButton()->kind(), ActionKind::raised);
    EXPECT_EQ(v.stopButton()->kind(), ActionKind::stop);
    EXPECT_EQ(v.pauseButton()->parts().first().icon, QStringLiteral("pause"));
    EXPECT_EQ(v.shortenButton()->text(), QStringLiteral("−30分"));
    EXPECT_EQ(v.extendButton()->text(), QStringLiteral("＋30分"));
    EXPECT_EQ(v.stopButton()->toolTip(), ToolTip::plain(L(QStringLiteral("q … 停止します"))));
    EXPECT_EQ(v.extendButton()->toolTip(), ToolTip::plain(L(QStringLiteral("+ … 30分延ばす"))));
    // Box padding and the gap between its parts.
    EXPECT_EQ(v.badge()->mapTo(v.runBox(), QPoint()), QPoint(20, 18));
    EXPECT_EQ(v.runBox()->mapTo(&v, QPoint()), QPoint(22, 40 + 8));
    // 22 pixels stay free on either side, so the box is 556 pixels wide.
    EXPECT_EQ(v.runBox()->width(), 600 - 44);
    // The whole list is compared, so a chip for a condition that is not set would fail here too.
    // What the display does is named even in a run without conditions.
    EXPECT_EQ(v.chips(), (QList<RunningView::Chip>{{QStringLiteral("desktop_windows"),
                                                    chipText(model().settings().display(), 5), Theme::sub()}}));
    EXPECT_FALSE(v.cautionLine()->isVisible());
}

TEST_F(RunningViewTest, ATickRepaintsTheTimeAndLaysNothingOut)
{
    startRun(QStringLiteral("1"));
    RunningView& v = view(QStringLiteral("running-tick"));
    WidgetShots::settle(); // what the first layout left to do
    // Both counters are made after the screen has settled, so that only what the ticks cause is
    // counted.
    const EventCounter layouts(&v, QEvent::LayoutRequest);
    const EventCounter paints(&v, QEvent::Paint);
    for (int s = 1; s <= 3; ++s) {
        tickAt(at(12, 0, s));
        WidgetShots::settle();
    }
    EXPECT_EQ(v.remainingText()->text(), QStringLiteral("00:29:57"));
    // A new time must fit in the room its label already has. One layout request per tick would lay
    // out the whole screen every second.
    EXPECT_EQ(layouts.total(), 0);
    // At least one paint, not exactly three: how many updates end up in one paint event is left to
    // Qt and the platform.
    EXPECT_GE(paints.of(v.remainingText()), 1);
    EXPECT_GE(paints.of(v.totalText()), 1);
    // What does not change is not painted again.
    for (const QWidget* still :
         std::initializer_list<const QWidget*>{v.badge(), v.runLabel(), v.endTime(), v.timerNote(), v.pauseButton()})
        EXPECT_EQ(paints.of(still), 0) << still->metaObject()->className();
}

// Hidden (closed to the tray), the screen does not follow the clock; shown again, it is current at once.
TEST_F(RunningViewTest, AHiddenScreenCatchesUpWhenShown)
{
    startRun(QStringLiteral("1"));
    RunningView& v = view(QStringLiteral("running-hidden"));
    v.hide();
    tickAt(at(12, 0, 5));
    EXPECT_EQ(v.remainingText()->text(), QStringLiteral("00:30:00"));
    v.show();
    // Nothing runs the event loop between show() and this line, so the texts have to be brought up
    // to date within show() itself. Five seconds have passed: 1800 - 5 = 1795, or 00:29:55.
    EXPECT_EQ(v.remainingText()->text(), QStringLiteral("00:29:55"));
    EXPECT_EQ(v.totalText()->text(),
              L(QStringLiteral("経過 %@（全体 %@）"), QStringLiteral("00:00:05"), Fmt::jp(1800)));
}

TEST_F(RunningViewTest, BigTimeTurnsToTheStopColourInTheLastFiveMinutes)
{
    startRun(QStringLiteral("1"));
    RunningView& v = view(QStringLiteral("running-301"));
    // One second before the limit: 24:59 is 1499 seconds, and 1800 - 1499 leaves 301. The next
    // tick leaves exactly 300, which already counts as the last five minutes.
    tickAt(at(12, 24, 59));
    EXPECT_EQ(model().remaining(), 301);
    EXPECT_EQ(v.remainingText()->color(), Theme::ink());
    tickAt(at(12, 25, 0));
    grab(QStringLiteral("running-300"));
    EXPECT_EQ(v.remainingText()->text(), QStringLiteral("00:05:00"));
    EXPECT_EQ(v.remainingText()->color(), Theme::stop());
    EXPECT_DOUBLE_EQ(v.progress()->value(), 300.0 / 1800.0);
    EXPECT_EQ(v.totalText()->text(),
              L(QStringLiteral("経過 %@（全体 %@）"), QStringLiteral("00:25:00"), Fmt::jp(1800)));
}

// These functions need no screen and no model, so the fixture is left out.
TEST(RunningValues, ProgressAndTotalsHoldForAnyNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A total that is zero, negative or not a finite number gives an empty bar instead of a
    // division that yields infinity or NaN.
    EXPECT_EQ(RunningView::progressValue(100, 0), 0);
    EXPECT_EQ(RunningView::progressValue(100, -5), 0);
    EXPECT_EQ(RunningView::progressValue(100, nan), 0);
    EXPECT_EQ(RunningView::progressValue(100, inf), 0);
    EXPECT_EQ(RunningView::progressValue(900, 1800), 0.5);
    // The quotient itself may leave the range: 3600 / 1800 is 2 and -60 / 1800 is below 0. It is
    // ProgressBar::fraction() that brings it back to between 0 and 1, so the two are tested
    // together.
    EXPECT_EQ(ProgressBar::fraction(RunningView::progressValue(3600, 1800)), 1);
    EXPECT_EQ(ProgressBar::fraction(RunningView::progressValue(-60, 1800)), 0);
    // Halves round away from zero, on both sides of it.
    EXPECT_EQ(RunningView::wholeSeconds(1799.5), 1800);
    EXPECT_EQ(RunningView::wholeSeconds(-0.5), -1);
    // Converting NaN or a double beyond the integer's range is undefined in C++, so such values
    // need an answer of their own. NaN gives 0; for the huge ones only the sign is fixed here, not
    // the exact limit.
    EXPECT_EQ(RunningView::wholeSeconds(nan), 0);
    EXPECT_GT(RunningView::wholeSeconds(inf), 0);
    EXPECT_LT(RunningView::wholeSeconds(-1e300), 0);
    // The largest value wholeSeconds() gives must still be one that the formatter can put into
    // words.
    EXPECT_FALSE(Fmt::jp(RunningView::wholeSeconds(1e300)).isEmpty());
}

TEST_F(RunningViewTest, PausedRunShowsThePauseLookAndTheResumeButton)
{
    startRun(QStringLiteral("1"));
    // Paused before the screen exists: the pause look has to come from building the screen, not
    // just from a change it is told about.
    model().togglePause();
    RunningView& v = view(QStringLiteral("running-paused"));
    EXPECT_EQ(v.badge()->icon(), QStringLiteral("pause_circle"));
    EXPECT_EQ(v.badge()->text(), L(QStringLiteral("タイマーを一時停止しています")));
    EXPECT_EQ(v.badge()->color(), Theme::pause());
    EXPECT_EQ(v.badge()->soft(), Theme::pauseSoft());
    EXPECT_EQ(v.progress()->color(), Theme::pause());
    EXPECT_EQ(v.timerNote()->text(), L(QStringLiteral("タイマーだけ一時停止しています。スリープはしないままです")));
    const QList<LabelPart> parts = v.pauseButton()->parts();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].icon, QStringLiteral("play_arrow"));
    EXPECT_TRUE(parts[0].fill);
    EXPECT_EQ(parts[0].iconSize, 18);
    EXPECT_EQ(parts[1].text, L(QStringLiteral("再開")));
    // The note for a paused timer is much longer than the usual one. Both heights are kept here
    // and compared after the click, as a difference would make the window jump at each pause.
    const int pausedHeight = v.heightForWidth(Layout::windowWidth);
    const int pausedNote = v.timerNote()->height();
    QTest::mouseClick(v.pauseButton(), Qt::LeftButton);
    EXPECT_FALSE(model().paused());
    // The parts are asked for again, since the list above is a copy from before the click.
    EXPECT_EQ(v.pauseButton()->parts()[0].icon, QStringLiteral("pause"));
    // Resuming (and pausing again) never changes the screen's height.
    WidgetShots::settle();
    EXPECT_EQ(v.heightForWidth(Layout::windowWidth), pausedHeight);
    EXPECT_EQ(v.timerNote()->height(), pausedNote);
}

TEST_F(RunningViewTest, WaitingRunShowsTheWaitingBadgeEvenWhenPaused)
{
    Settings settings;
    settings.conditions.whileOnPower = true;
    // The condition asks for the power adapter and the machine is on battery, so the run starts
    // but waits from its first moment. Its phase is still running.
    m_power.setSnapshot(onBattery(50));
    startRun(QStringLiteral("1"), settings);
    ASSERT_TRUE(model().waitingReason());
    // Now the run is both waiting and paused. The badge can name one of the two, and waiting goes
    // first.
    model().togglePause();
    RunningView& v = view(QStringLiteral("running-waiting"));
    EXPECT_EQ(v.badge()->icon(), QStringLiteral("hourglass_empty"));
    EXPECT_EQ(v.badge()->text(), L(QStringLiteral("待っています")));
    EXPECT_EQ(v.progress()->color(), Theme::pause());
    EXPECT_TRUE(v.cautionLine()->isVisible());
    EXPECT_EQ(v.caution(), L(QStringLiteral("%@。再接続するまで一時停止しています（タイマーは進みます）"),
                             *model().waitingReason()));
    EXPECT_EQ(v.cautionLine()->label()->text(), *v.caution());
    EXPECT_TRUE(chipTexts().contains(L(QStringLiteral("電源アダプタ接続時だけ"))));
}

TEST_F(RunningViewTest, RunsWithoutEndShowNoTimerPartsButKeepStop)
{
    struct Case {
        QString choice;
        QString shot;
    };
    // The process that the watching run follows. The identifier belongs to no application with an
    // icon, which brings up the fallback further down.
    m_apps.apps = {{77, QStringLiteral("org.example.Unknown"), QStringLiteral("電卓"), QString(), true}};
    for (const Case& c : {Case{QStringLiteral("n"), QStringLiteral("running-infinite")},
                          Case{QStringLiteral("w"), QStringLiteral("running-watch")}}) {
        // Without this, view() would hand back the screen of the case before.
        m_view.reset();
        ConfigStore::save(Settings());
        AppModel& m = makeModel();
        m.setChoice(c.choice);
        m.setWatchPID(77);
        m.start();
        ASSERT_EQ(m.phase(), Phase::running) << c.shot.toStdString();
        // The clock moves before the screen is built, so the 65 seconds, 00:01:05, have to be
        // there from the start.
        tickAt(m_time.addSecs(65));
        RunningView& v = view(c.shot);
        EXPECT_FALSE(v.endTime()->isVisible());
        EXPECT_FALSE(v.timerBlock()->isVisible());
        EXPECT_FALSE(v.pauseButton()->isVisible());
        EXPECT_FALSE(v.shortenButton()->isVisible());
        EXPECT_FALSE(v.extendButton()->isVisible());
        EXPECT_TRUE(v.stopButton()->isVisible());
        if (m.mode() == GuardMode::infinite) {
            EXPECT_TRUE(v.infiniteBlock()->isVisible());
            EXPECT_EQ(v.elapsedText()->text(), QStringLiteral("00:01:05"));
            continue;
        }
        ASSERT_EQ(m.mode(), GuardMode::watch);
        EXPECT_TRUE(v.watchBlock()->isVisible());
        // No icon for that application: the apps icon in the run colour.
        EXPECT_FALSE(v.watchImage()->isVisible());
        EXPECT_TRUE(v.watchFallback()->isVisible());
        EXPECT_EQ(v.watchFallback()->name(), QStringLiteral("apps"));
        EXPECT_EQ(v.watchFallback()->iconSize(), 28);
        EXPECT_EQ(v.watchFallback()->drawnColor(), Theme::run().now());
        EXPECT_EQ(v.watchLabel()->text(), QStringLiteral("電卓"));
        EXPECT_EQ(v.watchNote()->text(),
                  L(QStringLiteral("このアプリが終わるまで続けます · 経過 %@"), QStringLiteral("00:01:05")));
        destroyModel();
    }
}

TEST_F(RunningViewTest, ChipsNameTheSettingsAndTheRunsConditions)
{
    Settings settings;
    settings.thenAction = ThenAction::sleep;
    settings.conditions.untilIdle = true;
    settings.conditions.batteryFloor = 20;
    settings.conditions.whileExternalDisplay = true;
    m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
    // Without activity counts there is nothing to judge idleness by, so the quiet machine is in
    // place before the model is made.
    m_counters = quietMachine();
    startRun(QStringLiteral("n"), settings);
    RunningView& v = view(QStringLiteral("running-chips"));
    // The order is part of the check: the display, what follows the run, then the conditions. The
    // tests below pick chips by these positions.
    EXPECT_EQ(chipTexts(), (QStringList{chipText(model().settings().display(), model().settings().dimMinutes),
                                        L(QStringLiteral("終わったら%@"), shortLabel(ThenAction::sleep)),
                                        L(QStringLiteral("処理が終わったら終える")),
                                        L(QStringLiteral("バッテリー %@% で終える"), QStringLiteral("20")),
                                        L(QStringLiteral("外部ディスプレイ接続時だけ"))}));
    const QList<ConditionChip*> views = v.chipViews();
    // Stops the test if the number differs, as the lines below index into the list. A chip's view
    // has the same index as its entry in chips().
    ASSERT_EQ(views.size(), 5);
    EXPECT_EQ(views[1]->icon(), QStringLiteral("bedtime"));
    EXPECT_EQ(views[3]->icon(), QStringLiteral("battery_3_bar"));
    EXPECT_EQ(views[4]->icon(), QStringLiteral("monitor"));
    // The idle chip keeps the plain colour until the machine has been found idle.
    EXPECT_EQ(views[2]->color(), Theme::sub());

    // Idle for a while: the idle chip counts it, in the run colour.
    for (int s = 1; s <= 9; ++s)
        tickAt(at(12, 0, s));
    // The ticks above give the model readings to judge by. On which of them it sees the machine as
    // idle is left open: the times below count from the moment it reports.
    const std::optional<QDateTime> since = model().idleSince();
    ASSERT_TRUE(since);
    tickAt(since->addSecs(150));
    grab(QStringLiteral("running-chips-idle"));
    EXPECT_EQ(v.chips()[2].text, L(QStringLiteral("落ち着いて %@"), Fmt::jp(150)));
    EXPECT_EQ(v.chips()[2].color, Theme::run());
    EXPECT_EQ(v.chipViews()[2]->text(), v.chips()[2].text);
    // Counting on keeps the chips and changes the text alone.
    ConditionChip* idleChip = v.chipViews()[2];
    tickAt(since->addSecs(151));
    // The same pointer means the same widget: the chip was given a new text and was not built
    // again.
    EXPECT_EQ(v.chipViews()[2], idleChip);
    EXPECT_EQ(idleChip->text(), L(QStringLiteral("落ち着いて %@"), Fmt::jp(151)));
    // A clock that went back before the idle start counts no time.
    tickAt(since->addSecs(-30));
    // The model may also drop its idle start when the clock goes back, and then there is no count
    // to check. If it keeps the start, the -30 seconds must show as 0.
    if (model().idleSince() == since) {
        EXPECT_EQ(v.chips()[2].text, L(QStringLiteral("落ち着いて %@"), Fmt::jp(0)));
    }
}

TEST_F(RunningViewTest, ClosedOnAnExternalDisplayNamesItInChipAndSwitch)
{
    m_lidClosed = true;
    m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
    // Makes sure that a closed lid together with a second display is taken as closed use.
    // Otherwise the checks below would fail for a reason that has nothing to do with the screen.
    ASSERT_TRUE(m_watch->inClamshell());
    startRun(QStringLiteral("1"));
    RunningView& v = view(QStringLiteral("running-clamshell"));
    ASSERT_GE(v.chips().size(), 2);
    EXPECT_EQ(v.chips()[1], (RunningView::Chip{QStringLiteral("laptop_mac"),
                                               L(QStringLiteral("閉じて外部ディスプレイで使用中")), Theme::run()}));
    EXPECT_EQ(v.lidSwitch()->text(), L(QStringLiteral("電源アダプタや外部ディスプレイを外してもスリープさせない")));
    EXPECT_EQ(v.lidNoteText()->text(), L(QStringLiteral("オフだと、外すとスリープします")));
}

// The note depends on the display and the power together. An external display lets the lid be
// closed only while the adapter is connected; on battery the note is the same as without one.
TEST_F(RunningViewTest, LidRowTellsWhatTheLidDoesNow)
{
    struct Case {
        QString name;
        PowerSnapshot power;
        QStringList screens;
        QString note;
    };
    const QList<Case> cases{
        {QStringLiteral("plain"),
         onAdapter(80),
         {QStringLiteral("eDP-1")},
         L(QStringLiteral("オフだと、閉じるとスリープします"))},
        {QStringLiteral("external"),
         onAdapter(80),
         {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")},
         L(QStringLiteral("このままでも閉じて使えます"))},
        {QStringLiteral("external on battery"),
         onBattery(80),
         {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")},
         L(QStringLiteral("オフだと、閉じるとスリープします"))},
    };
    for (const Case& c : cases) {
        m_view.reset();
        m_power.setSnapshot(c.power);
        m_screens.setNames(c.screens);
        startRun(QStringLiteral("1"));
        RunningView& v = view(QStringLiteral("running-lid"));
        EXPECT_EQ(v.lidNoteText()->text(), c.note) << c.name.toStdString();
        EXPECT_EQ(v.lidSwitch()->text(), L(QStringLiteral("MacBook を閉じてもスリープさせない")));
        EXPECT_FALSE(v.lidSwitch()->isChecked());
        EXPECT_TRUE(v.lidSwitch()->isEnabled());
        EXPECT_GE(v.lidRow()->height(), 28);
        // The screen goes before the model it is built on.
        m_view.reset();
        destroyModel();
    }
}

TEST_F(RunningViewTest, LowBatteryDimsAndLocksTheSwitchOnlyWhileItIsOff)
{
    // 10 % is the limit itself and already blocks the switch, as the note says "or less".
    m_power.setSnapshot(onBattery(10));
    startRun(QStringLiteral("1"));
    RunningView& v = view(QStringLiteral("running-lid-blocked"));
    EXPECT_FALSE(v.lidSwitch()->isEnabled());
    // Dimmed as well as disabled, unlike the lock during a lid step, which leaves the switch at
    // full opacity.
    EXPECT_EQ(Themed::opacity(v.lidSwitch()), 0.4);
    EXPECT_EQ(v.lidNoteText()->text(),
              L(QStringLiteral("バッテリー残量が %@% 以下のため、オンにできません"), QStringLiteral("10")));
    EXPECT_EQ(v.caution(), L(QStringLiteral("バッテリー駆動中です。MacBook を閉じるとスリープします")));
    // A comparison through L() holds whatever wording L() gives. This looks for the word that is
    // really shown.
    EXPECT_TRUE(v.cautionLine()->label()->text().contains(QStringLiteral("ノートパソコン")));
    EXPECT_TRUE(v.stopButton()->isEnabled());
}

TEST_F(RunningViewTest, LidModeOnNamesTheRestoreAndItsCaution)
{
    startRun(QStringLiteral("1"), Settings(), true);
    ASSERT_TRUE(model().lidOnNow());
    RunningView& v = view(QStringLiteral("running-lid-on"));
    EXPECT_TRUE(v.lidSwitch()->isChecked());
    EXPECT_TRUE(v.lidSwitch()->isEnabled());
    EXPECT_EQ(Themed::opacity(v.lidSwitch()), 1);
    EXPECT_EQ(v.lidNoteText()->text(),
              L(QStringLiteral("終わるか、バッテリー残量が %@% を切ると元に戻ります"), QStringLiteral("10")));
    EXPECT_EQ(v.caution(),
              L(QStringLiteral("MacBook を閉じてもスリープしません。カバンなど熱のこもる場所に入れないでください")));
    EXPECT_FALSE(v.cautionLine()->label()->text().contains(QStringLiteral("MacBook")));

    // Somebody else puts the setting back: the run says so.
    m_lid.disabled = false;
    // The model need not notice the change on the very next tick. It gets up to ten, one second
    // apart, and the loop ends as soon as a reason is there.
    for (int i = 0; i < 10 && !model().lidReleasedReason(); ++i)
        tickAt(m_time.addSecs(1));
    // The reason is read through the optional below, so the test stops here without one.
    ASSERT_TRUE(model().lidReleasedReason());
    grab(QStringLiteral("running-lid-released"));
    EXPECT_FALSE(v.lidSwitch()->isChecked());
    EXPECT_TRUE(chipTexts().contains(L(QStringLiteral("閉じたときの設定を通常どおりに戻しました"))));
    EXPECT_EQ(v.caution(),
              L(QStringLiteral("%@、MacBook を閉じるとスリープする状態に戻しました"), *model().lidReleasedReason()));
}

TEST_F(RunningViewTest, BusyLidStepLocksTheSwitchAndStopOnly)
{
    startRun(QStringLiteral("1"), Settings(), true);
    RunningView& v = view(QStringLiteral("running-busy"));
    // Starts the step that takes lid mode back. It stays open until completeRelease() further
    // down, which gives the test time to look at the busy screen.
    QTest::mouseClick(v.lidSwitch(), Qt::LeftButton);
    ASSERT_TRUE(model().isBusy());
    grab(QStringLiteral("running-busy"));
    EXPECT_EQ(v.lidNoteText()->text(), *model().busyMessage());
    EXPECT_FALSE(v.lidSwitch()->isEnabled());
    EXPECT_EQ(Themed::opacity(v.lidSwitch()), 1);
    EXPECT_FALSE(v.stopButton()->isEnabled());
    // The timer has no part in the lid step, so its buttons go on working.
    EXPECT_TRUE(v.pauseButton()->isEnabled());
    EXPECT_TRUE(v.shortenButton()->isEnabled());
    EXPECT_TRUE(v.extendButton()->isEnabled());
    // The switch shows the controller's state, not the click, until the step is done.
    EXPECT_TRUE(v.lidSwitch()->isChecked());
    // The fake's answer ends the step. The screen is read right after it, so it has to follow the
    // model without waiting for a tick.
    m_lid.completeRelease(true);
    EXPECT_FALSE(model().isBusy());
    EXPECT_FALSE(v.lidSwitch()->isChecked());
    EXPECT_TRUE(v.stopButton()->isEnabled());
}

TEST_F(RunningViewTest, PlainKeysWorkTheControls)
{
    startRun(QStringLiteral("3"));
    RunningView& v = view(QStringLiteral("running-keys"));
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    // Kept as the base for the keys below, which move the total by 1800 seconds each: two steps up
    // give +3600, one step down +1800.
    const double total = model().total();

    QTest::keyClick(&v, Qt::Key_P);
    EXPECT_TRUE(model().paused());
    QTest::keyClick(&v, Qt::Key_P);
    EXPECT_FALSE(model().paused());
    // Many keyboards need Shift to type a plus, so Shift does not count as a modifier here. The
    // next press is the plus of a keyboard that has it without Shift.
    QTest::keyClick(&v, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(model().total(), total + 1800);
    QTest::keyClick(&v, Qt::Key_Plus);
    EXPECT_EQ(model().total(), total + 3600);
    QTest::keyClick(&v, Qt::Key_Minus);
    EXPECT_EQ(model().total(), total + 1800);
    // With a modifier the keys are not the screen's.
    QTest::keyClick(&v, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(model().phase(), Phase::running);
    QTest::keyClick(&v, Qt::Key_Q);
    EXPECT_EQ(model().phase(), Phase::finished);
    EXPECT_EQ(model().finishReason(), FinishReason::user);
}

TEST_F(RunningViewTest, StopKeyIsLockedWhileBusyAndTimerKeysAreAbsentWithoutATimer)
{
    startRun(QStringLiteral("n"), Settings(), true);
    RunningView& v = view(QStringLiteral("running-keys-busy"));
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    // A run without an end has no timer to pause, and its pause button is hidden. The key must not
    // reach past that.
    QTest::keyClick(&v, Qt::Key_P);
    EXPECT_FALSE(model().paused());
    model().setLidWhileRunning(false);
    ASSERT_TRUE(model().isBusy());
    // The key keeps to the same lock as the stop button: while the lid step is open it does
    // nothing, and the same press ends the run once the step is done.
    QTest::keyClick(&v, Qt::Key_Q);
    EXPECT_EQ(model().phase(), Phase::running);
    m_lid.completeRelease(true);
    QTest::keyClick(&v, Qt::Key_Q);
    EXPECT_EQ(model().phase(), Phase::finished);
}

TEST_F(RunningViewTest, InformationRowsGiveWayToTheSummaryWhenReadingsAreOff)
{
    // This replaces the temperature watch, so it comes before the screen is built on it.
    fixTemperatures({70, 40, 30});
    startRun(QStringLiteral("1"));
    RunningView& v = view(QStringLiteral("running-info"));
    EXPECT_TRUE(v.thermalRow()->isVisible());
    EXPECT_TRUE(v.systemRows()->isVisible());
    EXPECT_FALSE(v.closedRow()->isVisible());
    // The counts are taken while the rows are shown. They are compared with the counts after the
    // rows have gone, so it does not matter how many other users a watch has.
    const int thermalUsers = m_thermal->users();
    const int infoUsers = m_info->users();

    // Zero seconds turns the readings off.
    model().editSettings([](Settings& s) { s.infoOpenSeconds = 0; });
    grab(QStringLiteral("running-info-off"));
    EXPECT_FALSE(v.thermalRow()->isVisible());
    EXPECT_FALSE(v.systemRows()->isVisible());
    // No stretch has ended: nothing at all, and no room is taken.
    EXPECT_FALSE(v.infoColumn()->isVisible());
    // Hiding a row is not enough: it must also let go of its watch, or the watch would go on
    // serving a row that nobody sees.
    EXPECT_EQ(m_thermal->users(), thermalUsers - 1);
    EXPECT_EQ(m_info->users(), infoUsers - 1);

    // Writes one finished stretch of 120 seconds into the log and moves the clock along with it.
    // The summary appears although the readings are still off.
    closeLidFor(120);
    grab(QStringLiteral("running-info-closed"));
    EXPECT_TRUE(v.infoColumn()->isVisible());
    EXPECT_TRUE(v.closedRow()->isVisible());
    EXPECT_EQ(v.closedRow()->heading()->text(), L(QStringLiteral("閉じていた%@の最高"), Fmt::jp(120)));
}

TEST_F(RunningViewTest, OddClockValuesNeverBreakTheScreen)
{
    startRun(QStringLiteral("1"));
    RunningView& v = view(QStringLiteral("running-odd"));
    // Far past the end, and far before the start.
    tickAt(m_time.addYears(500));
    // The grab is a check too: whatever texts such a time gives, the screen must stay 600 pixels
    // wide.
    grab(QStringLiteral("running-odd-late"));
    EXPECT_EQ(v.progress()->fillWidth(), 0);
    // Counted from the test's own day, not from m_time, which is 500 years ahead by now.
    tickAt(at(12, 0).addYears(-300));
    grab(QStringLiteral("running-odd-early"));
    // NaN fails this comparison as well, so it shows that the value is still a usable number.
    EXPECT_GE(ProgressBar::fraction(v.progress()->value()), 0);
}
