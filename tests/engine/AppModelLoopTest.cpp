/*
 * Drives an AppModel through runs on a clock that the tests move themselves, one second a tick,
 * and checks how a run warns, waits, ends and is recorded. A test sets the fakes for power,
 * screens, lid, applications and counters, starts the run, changes a fake and ticks on. Changes of
 * power and screens can act at once, while idleness, chip heat and an ended application are
 * noticed at a tick, so the order of change, tick and check matters.
 */
#include "RunHarness.h"

#include "engine/RunNotice.h"
#include "model/RawValue.h"
#include "services/SampleStore.h"

#include <memory>

namespace {

RunningApp calculator()
{
    return {77, QStringLiteral("org.gnome.Calculator"), QStringLiteral("電卓"),
            QStringLiteral("accessories-calculator"), true};
}

// Counters that move by the test's share of busy CPU ticks and bytes at each reading.
struct Activity {
    // A share of 0.1 adds 100 busy ticks to the 1000 counted at a reading, a load that still
    // passes as idle.
    double cpuShare = 0.1;
    quint64 bytesPerReading = 0;
    // Running sums: setting bytesPerReading back to 0 stops their growth but takes no earlier
    // traffic away.
    ActivitySampler::Counts counts;
};

// The lambda holds its own shared pointer, so the counters live as long as the reader, and a test
// that keeps the pointer can change the load in the middle of a run.
ActivitySampler::Reader readerOf(const std::shared_ptr<Activity>& activity)
{
    return [activity] {
        activity->counts.total += 1000;
        activity->counts.busy += quint64(activity->cpuShare * 1000);
        activity->counts.bytes += activity->bytesPerReading;
        return std::optional(activity->counts);
    };
}

// heldTypes() is compared with this as a list, so the order counts too.
const QStringList allThree{AssertionType::preventUserIdleSystemSleep, AssertionType::preventSystemSleep,
                           AssertionType::preventUserIdleDisplaySleep};

class AppModelLoopTest : public RunHarness {
protected:
    // Puts the reader in place for a model made later, so call it before startRun(). The result
    // may be dropped, as the reader keeps the counters alive.
    std::shared_ptr<Activity> idleMachine()
    {
        auto activity = std::make_shared<Activity>();
        m_counters = readerOf(activity);
        return activity;
    }
    static Settings idleSettings()
    {
        Settings s;
        s.conditions.untilIdle = true;
        return s;
    }
};

} // namespace

// Choice 1 runs from 12:00 to 12:30, the 1800 guarded seconds checked below. The warning is due at
// 12:25:00, when exactly 300 seconds are left.
TEST_F(AppModelLoopTest, TimedRunWarnsOnceInItsLastFiveMinutesAndEndsAtZero)
{
    AppModel& m = startRun(QStringLiteral("1"), withPush(Settings()));
    EXPECT_EQ(m_ticks, 1); // the first tick runs at once

    tickUntil(at(12, 24, 59));
    EXPECT_TRUE(m_notices.mac.isEmpty());
    tick();
    ASSERT_EQ(m_notices.mac.size(), 1);
    EXPECT_EQ(m_notices.mac[0], std::pair(QStringLiteral("あと 5分 で終わります。"), QStringLiteral("extend")));
    ASSERT_EQ(m_notices.phone.size(), 1);
    EXPECT_EQ(m_notices.phone[0].topic, QStringLiteral("tavrel-test-topic"));
    EXPECT_EQ(m_notices.phone[0].title, QStringLiteral("あと 5分 で終了します"));
    EXPECT_EQ(m_notices.phone[0].body, QStringLiteral("12:30 にスリープできる状態に戻ります。"));
    EXPECT_EQ(m_notices.phone[0].priority, 3);

    tickUntil(at(12, 29, 59));
    EXPECT_EQ(m_notices.mac.size(), 1);
    const int ticks = m_ticks;
    tick();

    EXPECT_EQ(m.phase(), Phase::finished);
    EXPECT_EQ(m_ticks, ticks); // the ending tick reports through the phase change only
    EXPECT_EQ(m_phases, (QList<Phase>{Phase::running, Phase::finished}));
    EXPECT_EQ(m.finishReason(), FinishReason::timeup);
    EXPECT_EQ(m.guardedSeconds(), 1800);
    EXPECT_EQ(m.history().first().reason, QStringLiteral("timeup"));
    EXPECT_EQ(m.history().first().guardedSeconds, 1800);
    EXPECT_EQ(macTexts().last(), QStringLiteral("時間になりました。スリープできる状態に戻しました。"));
    EXPECT_EQ(m_notices.phone.last().title, QStringLiteral("終わりました"));
    EXPECT_EQ(m_timers.running(), 0);
    EXPECT_EQ(m_finished, QList<bool>{false});
}

// A run shorter than five minutes starts inside the warning span, so the notice gives the time
// really left, and ten ticks do not repeat it.
TEST_F(AppModelLoopTest, ShortRunIsWarnedAtOnceAndAgainAfterAnExtension)
{
    ConfigStore::save(Settings());
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("i"));
    m.setCustomText(QStringLiteral("4m"));
    m.start();
    tick(10);
    EXPECT_EQ(macTexts(), QStringList{QStringLiteral("あと 4分 で終わります。")});

    // The end moves by 30 minutes from 12:04 to 12:34 and the warning is armed again, so the next
    // one is due at 12:29.
    m.extend();
    tick();
    EXPECT_EQ(macTexts().size(), 1);
    tickUntil(at(12, 29));

    EXPECT_EQ(macTexts(),
              (QStringList{QStringLiteral("あと 4分 で終わります。"), QStringLiteral("あと 5分 で終わります。")}));
    EXPECT_EQ(m.phase(), Phase::running);
}

// The application is looked at outside the five-tick rhythm of the idle checks: the tick that
// finds it gone is the ninth of the run.
TEST_F(AppModelLoopTest, WatchRunEndsWithinASecondOfItsApplication)
{
    m_apps.apps = {calculator()};
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("w"));
    m.setWatchPID(77);
    m.start();
    tick(7);
    EXPECT_EQ(m.phase(), Phase::running);

    m_ended.insert(77);
    tick();

    EXPECT_EQ(m.phase(), Phase::finished);
    EXPECT_EQ(m.finishReason(), FinishReason::watch);
    EXPECT_EQ(m.history().first().reason, QStringLiteral("watch"));
    EXPECT_EQ(macTexts().last(), QStringLiteral("電卓 が終了したので、スリープできる状態に戻しました。"));
}

// The floor is inclusive: 20 ends the run and 21 does not. It needs battery power and a known
// charge, so 5 on the adapter and an unknown charge let the run go on.
TEST_F(AppModelLoopTest, BatteryFloorEndsTheRunOnlyOnBatteryAtOrBelowIt)
{
    struct Case {
        const char* name;
        PowerSnapshot power;
        bool atStart;
        bool ends;
    };
    const Case cases[] = {
        {"21 on battery", onBattery(21), false, false},
        {"20 on battery", onBattery(20), false, true},
        {"5 on the adapter", onAdapter(5), false, false},
        {"unknown charge on battery", {QStringLiteral("Battery Power"), {}}, false, false},
        {"below the floor at the start", onBattery(15), true, true},
    };
    Settings settings;
    settings.conditions.batteryFloor = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        destroyModel(); // the run of the case before would see the power change too
        m_notices.mac.clear();
        m_power.setSnapshot(c.atStart ? c.power : onAdapter(80));
        AppModel& m = startRun(QStringLiteral("n"), settings);
        m_power.setSnapshot(c.power);
        tick(5);

        EXPECT_EQ(m.phase(), c.ends ? Phase::finished : Phase::running);
        EXPECT_EQ(m.onBattery(), c.power.providingType == QStringLiteral("Battery Power"));
        if (!c.ends)
            continue;
        EXPECT_EQ(m.finishReason(), FinishReason::battery);
        EXPECT_EQ(m.history().first().reason, QStringLiteral("battery"));
        // The text names the floor from the settings, 20%, even when the charge was 15.
        EXPECT_EQ(macTexts(),
                  QStringList{QStringLiteral("バッテリーが 20% を切ったので、スリープできる状態に戻しました。")});
    }
}

// The run starts with both conditions unmet, meets them one by one and then loses the display
// again. No tick comes between such a change and the checks after it, so the model has to react to
// the change itself.
TEST_F(AppModelLoopTest, WaitsForTheAdapterThenTheDisplayAndResumes)
{
    Settings settings;
    settings.conditions.whileOnPower = true;
    settings.conditions.whileExternalDisplay = true;
    settings.dimWhenIdle = true;
    m_power.setSnapshot(onBattery(50));
    AppModel& m = startRun(QStringLiteral("1"), settings);
    const QDateTime end = m.endDate();

    // Both missing: the adapter is named, the assertions just taken go at once.
    EXPECT_EQ(m.waitingReason(), QStringLiteral("電源アダプタが外れています"));
    EXPECT_TRUE(m_assertions.held.isEmpty());
    EXPECT_EQ(macTexts(),
              QStringList{QStringLiteral("電源アダプタが外れています。再接続するまで一時停止して待ちます。")});
    tick(5);
    EXPECT_TRUE(m_dimmerCounts->updates.isEmpty());

    // One obstacle goes and the next is named, but the run has been waiting all along, so no new
    // notice follows.
    m_power.setSnapshot(onAdapter(50));
    EXPECT_EQ(m.waitingReason(), QStringLiteral("外部ディスプレイが外れています"));
    EXPECT_EQ(macTexts().size(), 1);
    EXPECT_TRUE(m_assertions.held.isEmpty());

    const int ticks = m_ticks;
    m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
    EXPECT_FALSE(m.waitingReason());
    EXPECT_EQ(m_assertions.heldTypes(), allThree);
    EXPECT_EQ(macTexts().last(), QStringLiteral("再接続したので、再開しました。"));
    EXPECT_EQ(m_ticks, ticks + 1);
    tick();
    // The dimmer gets its limit in seconds; these settings leave the dimming at its default of 5
    // minutes, which makes 300.
    EXPECT_EQ(m_dimmerCounts->updates.last(), 300);

    // A display the run waits for is told by the waiting notice, not as a lost display.
    m_screens.setNames({QStringLiteral("eDP-1")});
    EXPECT_EQ(macTexts().last(),
              QStringLiteral("外部ディスプレイが外れています。再接続するまで一時停止して待ちます。"));
    EXPECT_EQ(macTexts().size(), 3);

    // The clock runs on while waiting: the end comes as usual.
    EXPECT_EQ(m.endDate(), end);
    tickUntil(end);
    EXPECT_EQ(m.phase(), Phase::finished);
    EXPECT_EQ(m.finishReason(), FinishReason::timeup);
    EXPECT_FALSE(m.waitingReason());
    EXPECT_TRUE(m_assertions.held.isEmpty());
}

// The assertions are held together or not at all: one refused type leaves none. The run goes on
// without them and no longer counts as waiting.
TEST_F(AppModelLoopTest, ResumingWithoutAssertionsIsLoggedAndTheRunGoesOn)
{
    Settings settings;
    settings.conditions.whileOnPower = true;
    m_power.setSnapshot(onBattery(50));
    AppModel& m = startRun(QStringLiteral("n"), settings);
    // Set after the start, so that the refusal meets the resume and not the assertions taken at
    // the beginning.
    m_assertions.refusals.insert(AssertionType::preventSystemSleep, -1);

    m_power.setSnapshot(onAdapter(50));

    EXPECT_FALSE(m.waitingReason());
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_TRUE(m_assertions.held.isEmpty());
    EXPECT_TRUE(
        TestEnv::logLines().contains(QStringLiteral("Tavrel: 待ったあとの再開で、スリープ防止を宣言できませんでした")));
}

// The text depends on the run's own lid mode together with the current setting. In the first case
// the setting is still disabled, but this run did not ask for that, so the text says that the
// computer will sleep.
TEST_F(AppModelLoopTest, LostExternalDisplayIsToldByWhatTheLidSettingDoes)
{
    struct Case {
        const char* name;
        bool lid;
        bool putBack;
        QString text;
    };
    const QString held =
        QStringLiteral("外部ディスプレイが外れました。ノートパソコンを閉じてもスリープさせない設定のままです。");
    const QString sleeps = QStringLiteral("外部ディスプレイが外れました。ノートパソコンを閉じているとスリープします。");
    const Case cases[] = {
        {"without the lid-closed mode", false, false, sleeps},
        {"with it", true, false, held},
        {"with it put back by someone else", true, true, sleeps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_notices.mac.clear();
        m_lid.disabled = true;
        m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("DP-2")});
        AppModel& m = c.lid ? startLidRun(QStringLiteral("n")) : startRun(QStringLiteral("n"));
        m_lid.disabled = !c.putBack;
        tick(5);

        m_screens.setNames({QStringLiteral("eDP-1")});

        EXPECT_EQ(macTexts().count(c.text), 1);
        EXPECT_FALSE(m.waitingReason());
    }
}

// A setting found put back is blamed on the battery at 10% or less on battery power, otherwise on
// someone outside. So 11 on battery and 10 on the adapter both give the outside reason.
TEST_F(AppModelLoopTest, LidSettingPutBackFromOutsideIsToldOnce)
{
    struct Case {
        const char* name;
        PowerSnapshot power;
        // Empty when the setting cannot be read; the lid mode then counts as still on and nothing
        // is told.
        std::optional<bool> disabled;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {"on the adapter", onAdapter(10), false, QStringLiteral("ほかから設定が戻されたため")},
        {"on battery at 11", onBattery(11), false, QStringLiteral("ほかから設定が戻されたため")},
        {"on battery at 10", onBattery(10), false, QStringLiteral("バッテリー残量 10% のため")},
        {"cannot tell", onAdapter(80), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_notices.mac.clear();
        m_lid.disabled = true;
        m_power.setSnapshot(onAdapter(80));
        AppModel& m = startLidRun(QStringLiteral("n"));
        m_power.setSnapshot(c.power);
        m_lid.disabled = c.disabled;
        tick(15);

        EXPECT_EQ(m.lidReleasedReason(), c.reason);
        EXPECT_EQ(m.lidOnNow(), !c.reason);
        EXPECT_TRUE(m.lidGuardStarted()); // the finish still puts it back
        EXPECT_TRUE(m.lidActiveThisRun());
        const QStringList expected =
            c.reason
                ? QStringList{*c.reason + QStringLiteral("、ノートパソコンを閉じるとスリープする状態に戻しました。")}
                : QStringList{};
        EXPECT_EQ(macTexts(), expected);
    }
}

// With a check at every fifth tick, idleness is first seen at 12:00:09. The check at 12:03:04
// finds 175 seconds, and the one at 12:03:09 finds the 180 that end the run.
TEST_F(AppModelLoopTest, ThreeMinutesOfIdlenessEndTheRun)
{
    idleMachine();
    AppModel& m = startRun(QStringLiteral("n"), idleSettings());
    tick(4); // 12:00:04, the fifth tick: the window's first reading gives nothing
    EXPECT_FALSE(m.idleSince());
    tick(5);
    EXPECT_EQ(m.idleSince(), at(12, 0, 9));

    tickUntil(at(12, 3, 4));
    EXPECT_EQ(m.phase(), Phase::running);
    tick(5);

    EXPECT_EQ(m.phase(), Phase::finished);
    EXPECT_EQ(m.finishReason(), FinishReason::idle);
    EXPECT_EQ(m.history().first().reason, QStringLiteral("idle"));
    EXPECT_EQ(macTexts(), QStringList{QStringLiteral("処理が終わったので、スリープできる状態に戻しました。")});
}

// Idle time has to be unbroken: a busy reading or a wait clears idleSince(), and the three minutes
// start afresh from the next idle result.
TEST_F(AppModelLoopTest, BusySampleAndWaitingEachStartTheIdleCountAgain)
{
    const auto activity = idleMachine();
    Settings settings = idleSettings();
    settings.conditions.whileOnPower = true;
    AppModel& m = startRun(QStringLiteral("n"), settings);
    tickUntil(at(12, 2, 4));
    ASSERT_EQ(m.idleSince(), at(12, 0, 9));

    activity->bytesPerReading = 50'000'000; // one burst of traffic
    tick(5);
    EXPECT_FALSE(m.idleSince());
    activity->bytesPerReading = 0;
    // How long the burst weighs on the sampler's window is left open, so time moves on in steps of
    // five ticks until idleness is seen again.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        tick(5);
        return m.idleSince().has_value();
    }));
    EXPECT_GT(*m.idleSince(), at(12, 2, 9));

    // Unplugged for ten minutes: no idleness is counted while waiting.
    m_power.setSnapshot(onBattery(60));
    EXPECT_FALSE(m.idleSince());
    // These 600 seconds would end the run three times over if idleness counted during the wait.
    tickUntil(m_time.addSecs(600));
    EXPECT_FALSE(m.idleSince());
    EXPECT_EQ(m.phase(), Phase::running);

    m_power.setSnapshot(onAdapter(60));
    const QDateTime resumed = m_time;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        tick(5);
        return m.idleSince().has_value();
    }));
    const QDateTime since = *m.idleSince();
    EXPECT_GT(since, resumed);
    tickUntil(since.addSecs(175));
    EXPECT_EQ(m.phase(), Phase::running);
    tick(5);
    EXPECT_EQ(m.finishReason(), FinishReason::idle);
}

// The upper level is told with priority 5, the lower with 4. Telling the upper one covers the
// lower too, so falling to 91 or 89 gives no notice. A level is told again only after the chip has
// cooled some way below it, which keeps small swings from repeating the notice.
TEST_F(AppModelLoopTest, EachChipLevelIsToldOnceUntilTheChipHasCooled)
{
    Settings settings = withPush(Settings());
    settings.macEvents.insert(NotifyEvent::thermal);
    AppModel& m = startRun(QStringLiteral("n"), settings);
    tick(5); // the first check starts the temperature watch
    ASSERT_EQ(m_thermal->users(), 1);

    struct Step {
        double celsius;
        std::optional<QString> told; // the rounded degrees of a new notice
        int priority;
    };
    // 91 is not cool enough to free the upper level, so 96 stays silent; 89 is, so 95 is told. 79
    // frees the lower level for 86. 87 adds nothing, but 96 reaches the upper level and is told at
    // once.
    const Step steps[] = {
        {95.5, QStringLiteral("96"), 5},
        {91, {}, 0},
        {96, {}, 0},
        {89, {}, 0},
        {95, QStringLiteral("95"), 5},
        {79, {}, 0},
        {86, QStringLiteral("86"), 4},
        {87, {}, 0},
        {96, QStringLiteral("96"), 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.celsius);
        const qsizetype before = m_notices.mac.size();
        ASSERT_TRUE(chipReads(step.celsius));
        tick(5);
        ASSERT_EQ(m_notices.mac.size(), before + (step.told ? 1 : 0));
        if (!step.told)
            continue;
        EXPECT_EQ(m_notices.mac.last().first, QStringLiteral("チップが ") + *step.told +
                                                  QStringLiteral("℃ になりました。OVタヴレルは動いたままです。"));
        EXPECT_EQ(m_notices.phone.last().title, QStringLiteral("チップが ") + *step.told + QStringLiteral("℃ です"));
        EXPECT_EQ(m_notices.phone.last().body,
                  QStringLiteral("OVタヴレルは動いたままです。コンピュータの様子を見てください。"));
        EXPECT_EQ(m_notices.phone.last().priority, step.priority);
    }

    m.finish(FinishReason::user);
    EXPECT_EQ(m_thermal->users(), 0);
}

// The watch is held while macEvents or, with push on, phoneEvents contain the thermal event. The
// first is off throughout, so the phone side decides.
TEST_F(AppModelLoopTest, TemperatureWatchIsUsedOnlyWhileItsNoticesAreWanted)
{
    Settings settings;
    settings.macEvents.erase(NotifyEvent::thermal);
    AppModel& m = startRun(QStringLiteral("n"), settings); // the phone's events count only with push on
    tick(5);
    EXPECT_EQ(m_thermal->users(), 0);

    m.editSettings([](Settings& s) { s.pushEnabled = true; });
    tick(5);
    EXPECT_EQ(m_thermal->users(), 1);

    m.editSettings([](Settings& s) { s.phoneEvents.erase(NotifyEvent::thermal); });
    tick(5);
    EXPECT_EQ(m_thermal->users(), 0);
}

// Dimming needs both settings. The dimmer is called at each tick either way: the tick at the start
// and the two after it give three updates of 3 × 60 = 180 seconds, or three restores.
TEST_F(AppModelLoopTest, DimsOnlyWhenTheDisplayMayDimAndTheRunIsNotWaiting)
{
    struct Case {
        bool preventDisplay;
        bool dim;
        bool dims;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        m_dimmerCounts->updates.clear();
        m_dimmerCounts->restores = 0;
        Settings settings;
        settings.preventDisplaySleep = c.preventDisplay;
        settings.dimWhenIdle = c.dim;
        settings.dimMinutes = 3;
        startRun(QStringLiteral("n"), settings);
        tick(2);
        if (c.dims)
            EXPECT_EQ(m_dimmerCounts->updates, (QList<double>{180, 180, 180}));
        else
            EXPECT_TRUE(m_dimmerCounts->updates.isEmpty());
        EXPECT_EQ(m_dimmerCounts->restores, c.dims ? 0 : 3);
    }
}

// A change of the lid is taken up at the next tick. The first stretch counts from 12:00:01 to
// 12:01:01, 60 seconds; the second from 12:01:02 to the finish at 12:01:32, 30 more.
TEST_F(AppModelLoopTest, TicksFeedTheSamplesAndLidClosedStretchesGoIntoTheHistory)
{
    AppModel& m = startRun(QStringLiteral("n"));
    // The sample may arrive later than its tick, so the test waits for it without moving the
    // clock.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_samples->samples().size() == 1; }));
    const QUuid id = m.history().first().id;

    m_lidClosed = true;
    m_screens.setNames({});
    tick(60);
    m_lidClosed = false;
    m_screens.setNames({});
    tick();
    EXPECT_EQ(m.history().first().closedSeconds, 60);

    m_lidClosed = true;
    m_screens.setNames({});
    tick(31);
    m.finish(FinishReason::user);

    EXPECT_EQ(m.history().first().closedSeconds, 90); // the stretch still open at the end counts
    EXPECT_TRUE(SampleStore::exists(id));
    EXPECT_FALSE(m_samples->runID());
}

// Sends one notice straight to a sink, without a model. Each side needs the event in its own set,
// and the phone needs push on as well, so the first case sends nothing to the phone.
TEST_F(AppModelLoopTest, NoticesGoWhereTheSettingsSay)
{
    struct Case {
        bool mac;
        bool push;
        bool phone;
        int toMac;
        int toPhone;
    };
    const Case cases[] = {
        {true, false, true, 1, 0}, {false, true, true, 0, 1}, {true, true, false, 1, 0}, {true, true, true, 1, 1}};
    for (const Case& c : cases) {
        Settings s = withPush(Settings());
        s.pushEnabled = c.push;
        s.macEvents = c.mac ? NotifyEvents{NotifyEvent::waiting} : NotifyEvents{};
        s.phoneEvents = c.phone ? NotifyEvents{NotifyEvent::waiting} : NotifyEvents{};
        FakeRunNotices sink;
        RunNotice::waitingEnds().send(s, sink);
        EXPECT_EQ(sink.mac.size(), c.toMac);
        EXPECT_EQ(sink.phone.size(), c.toPhone);
    }
}
