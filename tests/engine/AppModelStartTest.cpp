/*
 * Follows a start from the setup choice to a running phase. The choice, custom text, watched pid
 * and until time are resolved into a mode, a length and a label; start() then deals with a lock
 * left by another process, takes the assertions, and writes the lock, settings and history. The
 * tests drive this through fake alerts, assertions, timers and applications, but use real files
 * and, for other instances, real child processes. Paths that must not start a run share one helper
 * that checks for leftovers.
 */
#include "model/ConfigStore.h"
#include "model/DurationOption.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/PresetStore.h"
#include "support/AppModelHarness.h"
#include "support/ZoneGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The model runs inside the test process, so this is the pid its locks carry. applicationPid() is
// static and needs no application object, which lets it run before main().
const QString ownPid = QString::number(QCoreApplication::applicationPid());

// The pid is made up and belongs to no process the tests start; the watch tests select this entry
// by 77.
RunningApp calculator()
{
    return {77, QStringLiteral("org.gnome.Calculator"), QStringLiteral("電卓"),
            QStringLiteral("accessories-calculator"), true};
}

class AppModelStartTest : public AppModelHarness {
protected:
    QString lockPath() const { return configDir() + QStringLiteral("current"); }
    // The exact bytes expected from a run of this process. Timed runs give an end and an empty
    // label; runs without a known end give 0 and a label.
    QByteArray lockText(qint64 endEpoch, const QString& label) const
    {
        return (QStringLiteral("PID=") + ownPid + QStringLiteral("\nEND_EPOCH=") + QString::number(endEpoch) +
                QStringLiteral("\nLABEL=") + label + QStringLiteral("\n"))
            .toUtf8();
    }

    // Nothing of a run was taken or written.
    void expectNothingStarted()
    {
        // The lock is left to the callers, because a declined start must keep the other instance's
        // lock while other failures must leave none.
        EXPECT_EQ(model().phase(), Phase::setup);
        // Also catches a run that began and fell back to setup, which the phase alone would hide.
        EXPECT_TRUE(m_phases.isEmpty());
        EXPECT_TRUE(m_assertions.held.isEmpty());
        EXPECT_EQ(m_timers.running(), 0);
        EXPECT_FALSE(QFileInfo::exists(PresetStore::historyFile()));
        EXPECT_TRUE(model().history().isEmpty());
        EXPECT_FALSE(model().lastRunSpec());
    }

    // A process of another instance, as its command line and executable name it.
    std::unique_ptr<QProcess> startInstance(const QString& name)
    {
        const QString program = m_programs.path() + QLatin1Char('/') + name;
        // QFile::copy refuses to overwrite, so a name used twice keeps its first copy. A real copy
        // is needed because a link would still resolve to the sleep executable. Permissions are
        // copied too, so the result can be run.
        if (!QFileInfo::exists(program))
            QFile::copy(QStringLiteral("/bin/sleep"), program);
        auto process = std::make_unique<QProcess>();
        process->start(program, {QStringLiteral("60")});
        // processId() is 0 until the process has started, and callers put it into a lock at once.
        process->waitForStarted();
        return process;
    }
    void writeOtherLock(qint64 pid, const QString& label = QStringLiteral("無制限"))
    {
        writeFile(lockPath(), "PID=" + QByteArray::number(pid) + "\nEND_EPOCH=0\nLABEL=" + label.toUtf8() + "\n");
    }

    // Outlives the processes, which are locals of the test bodies, and is deleted with the
    // fixture.
    QTemporaryDir m_programs;
};

} // namespace

TEST_F(AppModelStartTest, ResolvesEveryKindOfChoice)
{
    // The second application has no name, which forces the label to fall back to its pid. Pid 79
    // is left out on purpose to stand for one that quit.
    m_apps.apps = {calculator(), {78, QStringLiteral("unnamed"), std::nullopt, QString(), true}};
    AppModel& m = makeModel();
    m.setUntilTime(at(7, 30));
    const DurationOption& first = DurationOption::all().first();

    struct Case {
        const char* name;
        QString choice;
        QString text;
        std::optional<qint32> pid;
        QDateTime now;
        // Empty where the choice cannot be resolved and a start would have nothing to run.
        std::optional<AppModel::Resolved> expected;
    };
    // Until times count to the next 7:30 and round part seconds up: at 7:30:00.5 the time has
    // passed, so the next day's is 86399.5 s away and gives 86400; at 7:29:59.2 the 0.8 s left
    // give 1. Custom text is trimmed and a bare number means minutes, so 90 gives 90 * 60 = 5400.
    // Zero and the no-end word both give an endless run, while blank or unreadable text gives no
    // result.
    const Case cases[] = {
        {"fixed",
         QStringLiteral("1"),
         {},
         {},
         at(12, 0),
         AppModel::Resolved{GuardMode::timer, 1800, first.label(), std::nullopt, at(12, 30)}},
        {"until passed",
         QStringLiteral("t"),
         {},
         {},
         at(7, 30, 0, 500),
         AppModel::Resolved{GuardMode::timer, 86400, QStringLiteral("7:30 まで（24時間）"), std::nullopt,
                            QDateTime(QDate(2024, 5, 11), QTime(7, 30))}},
        {"until rounded up",
         QStringLiteral("t"),
         {},
         {},
         at(7, 29, 59, 200),
         AppModel::Resolved{GuardMode::timer, 1, QStringLiteral("7:30 まで（1秒）"), std::nullopt, at(7, 30)}},
        {"custom",
         QStringLiteral("i"),
         QStringLiteral(" \t90 "),
         {},
         at(12, 0),
         AppModel::Resolved{GuardMode::timer, 5400, QStringLiteral("1時間30分"), std::nullopt, at(13, 30)}},
        {"custom zero",
         QStringLiteral("i"),
         QStringLiteral("0"),
         {},
         at(12, 0),
         AppModel::Resolved{GuardMode::infinite, 0, L(QStringLiteral("無制限")), std::nullopt, std::nullopt}},
        {"custom no-end word",
         QStringLiteral("i"),
         QStringLiteral("無制限"),
         {},
         at(12, 0),
         AppModel::Resolved{GuardMode::infinite, 0, L(QStringLiteral("無制限")), std::nullopt, std::nullopt}},
        {"custom blank", QStringLiteral("i"), QStringLiteral(" \t "), {}, at(12, 0), std::nullopt},
        {"custom unreadable", QStringLiteral("i"), QStringLiteral("abc"), {}, at(12, 0), std::nullopt},
        {"watch",
         QStringLiteral("w"),
         {},
         77,
         at(12, 0),
         AppModel::Resolved{GuardMode::watch, 0, QStringLiteral("電卓"), calculator(), std::nullopt}},
        {"watch unnamed",
         QStringLiteral("w"),
         {},
         78,
         at(12, 0),
         AppModel::Resolved{GuardMode::watch, 0, QStringLiteral("PID 78"), m_apps.apps[1], std::nullopt}},
        {"watch quit", QStringLiteral("w"), {}, 79, at(12, 0), std::nullopt},
        {"watch none", QStringLiteral("w"), {}, {}, at(12, 0), std::nullopt},
        {"no end",
         QStringLiteral("n"),
         {},
         {},
         at(12, 0),
         AppModel::Resolved{GuardMode::infinite, 0, L(QStringLiteral("無制限")), std::nullopt, std::nullopt}},
        {"unknown", QStringLiteral("x"), {}, {}, at(12, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        // One model serves all cases, so all three inputs are set each time; otherwise a pid or
        // text would carry over into the next case.
        m.setChoice(c.choice);
        m.setCustomText(c.text);
        m.setWatchPID(c.pid);
        const auto r = m.resolveChoice(c.now);
        // Fatal on a mismatch, because both optionals are dereferenced below.
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.name;
        if (!r)
            continue;
        EXPECT_EQ(r->mode, c.expected->mode) << c.name;
        EXPECT_EQ(r->seconds, c.expected->seconds) << c.name;
        EXPECT_EQ(r->label, c.expected->label) << c.name;
        EXPECT_EQ(r->app, c.expected->app) << c.name;
        EXPECT_EQ(r->endDate, c.expected->endDate) << c.name;
    }
}

TEST_F(AppModelStartTest, SummarisesTheChoiceForTheFooter)
{
    m_apps.apps = {calculator()};
    AppModel& m = makeModel();
    struct Case {
        QString choice;
        QString text;
        std::optional<qint32> pid;
        SetupSummary expected;
    };
    // The last field is true where the choice can be run. Key 1 lasts 1800 s, so from 12:00 the
    // end shown is 12:30. Unreadable text is quoted back trimmed: \" abc \" appears as abc in
    // brackets.
    const Case cases[] = {
        {QStringLiteral("1"), {}, {}, {DurationOption::all().first().label(), QStringLiteral("終了予定 12:30"), true}},
        {QStringLiteral("n"), {}, {}, {L(QStringLiteral("無制限")), QStringLiteral("停止するまで"), true}},
        {QStringLiteral("w"),
         {},
         77,
         {QStringLiteral("電卓 が終わるまで"), QStringLiteral("終了予定はアプリ次第"), true}},
        {QStringLiteral("i"),
         QStringLiteral("  "),
         {},
         {QStringLiteral("時間を入力してください"), QStringLiteral("例: 90 = 90分 / 2h / 1h30m / 45s"), false}},
        {QStringLiteral("i"),
         QStringLiteral(" abc "),
         {},
         {QStringLiteral("時間として読めません"), QStringLiteral("「abc」"), false}},
        {QStringLiteral("w"),
         {},
         {},
         {QStringLiteral("アプリを選んでください"), QStringLiteral("選んだアプリが終わるまで続けます"), false}},
        {QStringLiteral("x"), {}, {}, {QStringLiteral("選んでください"), QString(), false}},
    };
    for (const Case& c : cases) {
        m.setChoice(c.choice);
        m.setCustomText(c.text);
        m.setWatchPID(c.pid);
        EXPECT_EQ(m.setupSummary(at(12, 0)), c.expected) << c.choice.toStdString() << " " << c.text.toStdString();
    }
}

TEST_F(AppModelStartTest, UntilTimeAcrossTheSpringClockChange)
{
    // Must come before the local times below, which depend on the zone, and stay in scope until
    // the last comparison.
    const ZoneGuard zone("Europe/Berlin");
    m_time = QDateTime(QDate(2024, 3, 31), QTime(1, 30));
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("t"));
    m.setUntilTime(QDateTime(QDate(2024, 3, 31), QTime(2, 30))); // skipped: 2:00 becomes 3:00

    m.start();

    EXPECT_EQ(m.phase(), Phase::running);
    // 2:30 does not exist that night, so the run ends at 3:00, the first moment after the gap. The
    // clock moves from 1:30 to 3:00, but only 30 minutes pass, hence 1800 s and not 5400.
    EXPECT_EQ(m.endDate(), QDateTime(QDate(2024, 3, 31), QTime(3, 0)));
    EXPECT_EQ(m.total(), 1800);
    EXPECT_EQ(m.runLabel(), QStringLiteral("3:00 まで（30分）"));
    EXPECT_EQ(m.remaining(), 1800);
}

TEST_F(AppModelStartTest, FixedDurationRunTakesItsResourcesAndRecordsItself)
{
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("1"));

    m.start();

    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m_phases, QList<Phase>{Phase::running});
    EXPECT_EQ(m.mode(), GuardMode::timer);
    EXPECT_EQ(m.startDate(), at(12, 0));
    EXPECT_EQ(m.endDate(), at(12, 30));
    EXPECT_EQ(m.total(), 1800);
    EXPECT_EQ(m.remaining(), 1800);
    EXPECT_EQ(m.elapsed(), 0);
    EXPECT_EQ(m.runLabel(), DurationOption::all().first().label());
    EXPECT_FALSE(m.lidActiveThisRun());
    // The comparison includes the order. The display assertion belongs to the default settings and
    // drops out when preventDisplaySleep is off.
    EXPECT_EQ(m_assertions.heldTypes(),
              (QStringList{AssertionType::preventUserIdleSystemSleep, AssertionType::preventSystemSleep,
                           AssertionType::preventUserIdleDisplaySleep}));
    EXPECT_EQ(m_timers.running(), 1);
    EXPECT_EQ(m_timers.lastInterval(), std::chrono::milliseconds(1000));
    EXPECT_EQ(readFile(lockPath()), lockText(at(12, 30).toSecsSinceEpoch(), QString()));

    const Settings saved = ConfigStore::load();
    EXPECT_EQ(saved.lastChoice, QStringLiteral("1"));
    // The two fields use different keys: a run with key 1 leaves 2 here, and key 8 leaves 4 in the
    // next test. Copying lastChoice across would break both.
    EXPECT_EQ(saved.commandLastChoice, QStringLiteral("2"));

    ASSERT_EQ(m.history().size(), 1);
    const HistoryEntry entry = m.history().first();
    EXPECT_EQ(entry.startedAt, at(12, 0));
    EXPECT_EQ(entry.spec.kind, RunSpec::Kind::duration);
    EXPECT_EQ(entry.spec.durationKey, QStringLiteral("1"));
    // Stays empty while the run lasts and is filled in once it is over.
    EXPECT_FALSE(entry.guardedSeconds);
    // The entry is already on disk at the start, not first when the run ends.
    EXPECT_EQ(PresetStore::load<HistoryEntry>(PresetStore::historyFile()), m.history());
    EXPECT_EQ(m.lastRunSpec(), entry.spec);
    // The samples are tied to the history entry by its id, so the two must agree.
    EXPECT_EQ(m_samples->runID(), entry.id);
}

TEST_F(AppModelStartTest, OnlyFixedDurationsAreRememberedAndOnlyDigitsAsTheCommandChoice)
{
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("8")); // 12 hours: no digit of its own
    m.start();

    const Settings saved = ConfigStore::load();
    EXPECT_EQ(saved.lastChoice, QStringLiteral("8"));
    EXPECT_EQ(saved.commandLastChoice, QStringLiteral("4"));

    // The model goes before its files, so that it cannot write them again after the removal.
    // Without either file the second model begins from defaults.
    destroyModel();
    QFile::remove(configDir() + QStringLiteral("config"));
    QFile::remove(configDir() + QStringLiteral("app-config"));
    AppModel& other = makeModel();
    other.setChoice(QStringLiteral("n"));
    other.start();
    EXPECT_EQ(other.phase(), Phase::running);
    // An endless run is not remembered, so no settings file appears at all.
    EXPECT_FALSE(QFileInfo::exists(configDir() + QStringLiteral("config")));
}

TEST_F(AppModelStartTest, EachKindWritesItsLockAndSpec)
{
    m_apps.apps = {calculator()};
    struct Case {
        const char* name;
        QString choice;
        QString text;
        std::optional<qint32> pid;
        QByteArray lock;
        RunSpec::Kind kind;
    };
    // No until time is set, so that case uses the default, the next full hour after 12:00. 45s
    // ends at 12:00:45. The watch and endless runs have no end to write and give 0 with their
    // label.
    const Case cases[] = {
        {"until", QStringLiteral("t"), {}, {}, lockText(at(13, 0).toSecsSinceEpoch(), QString()), RunSpec::Kind::until},
        {"custom",
         QStringLiteral("i"),
         QStringLiteral("45s"),
         {},
         lockText(at(12, 0, 45).toSecsSinceEpoch(), QString()),
         RunSpec::Kind::custom},
        {"watch", QStringLiteral("w"), {}, 77, lockText(0, QStringLiteral("電卓")), RunSpec::Kind::watch},
        {"no end", QStringLiteral("n"), {}, {}, lockText(0, L(QStringLiteral("無制限"))), RunSpec::Kind::infinite},
    };
    for (const Case& c : cases) {
        // The record of held assertions belongs to the fixture and outlives each model, so it is
        // emptied before the next run.
        m_assertions.held.clear();
        AppModel& m = makeModel();
        m.setChoice(c.choice);
        m.setCustomText(c.text);
        m.setWatchPID(c.pid);
        m.start();
        ASSERT_EQ(m.phase(), Phase::running) << c.name;
        EXPECT_EQ(readFile(lockPath()), c.lock) << c.name;
        EXPECT_EQ(m.history().first().spec.kind, c.kind) << c.name;
    }
    // None of the four kinds is a fixed duration, so the stored choice is still the default after
    // all of them.
    EXPECT_EQ(ConfigStore::load().lastChoice, Settings().lastChoice);
}

TEST_F(AppModelStartTest, WatchRunKeepsTheApplication)
{
    m_apps.apps = {calculator()};
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("w"));
    m.setWatchPID(77);

    m.start();

    EXPECT_EQ(m.mode(), GuardMode::watch);
    EXPECT_EQ(m.runLabel(), QStringLiteral("電卓"));
    EXPECT_EQ(m.watchIcon(), QStringLiteral("accessories-calculator"));
    // A watch run has no length of its own; it depends on the application.
    EXPECT_EQ(m.total(), 0);
    const RunSpec spec = m.history().first().spec;
    // A pid means nothing once the application has quit, so the record must carry its id and name.
    EXPECT_EQ(spec.appBundleID, QStringLiteral("org.gnome.Calculator"));
    EXPECT_EQ(spec.appName, QStringLiteral("電卓"));
}

TEST_F(AppModelStartTest, RunStateStartsFromTheWatchAndTheSettings)
{
    m_power.setSnapshot(onBattery(50));
    m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
    Settings settings;
    settings.conditions.untilIdle = true; // a condition that keeps the assertions held
    settings.preventDisplaySleep = false;
    ConfigStore::save(settings);
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("n"));

    m.start();

    EXPECT_TRUE(m.onBattery());
    EXPECT_EQ(m.runConditions(), settings.conditions);
    // With display sleep allowed, the first two assertions remain, in the usual order.
    EXPECT_EQ(m_assertions.heldTypes(),
              (QStringList{AssertionType::preventUserIdleSystemSleep, AssertionType::preventSystemSleep}));
    EXPECT_EQ(m.history().first().spec.conditions, settings.conditions);
}

TEST_F(AppModelStartTest, UnreadableCustomTextStartsNothing)
{
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("i"));
    m.setCustomText(QStringLiteral("abc"));

    m.start();

    expectNothingStarted();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    // The setup summary already explains unreadable text, so start() shows no alert for it.
    EXPECT_TRUE(m_alerts.asked.isEmpty());
}

TEST_F(AppModelStartTest, RefusedAssertionsShowWhyAndLeaveNothingBehind)
{
    // This type is second of the three in the expected order, so one assertion may already be held
    // when the refusal comes. It has to be given back for the held list to end up empty.
    m_assertions.refusals.insert(AssertionType::preventSystemSleep, -3);
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("2"));

    m.start();

    expectNothingStarted();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    ASSERT_EQ(m_alerts.asked.size(), 1);
    EXPECT_EQ(m_alerts.asked[0].kind, QStringLiteral("info"));
    EXPECT_EQ(m_alerts.asked[0].first, QStringLiteral("始められませんでした"));
    EXPECT_EQ(m_alerts.asked[0].second, L(QStringLiteral("macOS にスリープさせない設定を登録できませんでした。")));
    EXPECT_TRUE(m_lid.releases.isEmpty());

    // A later start that gets its assertions records the run once.
    m_assertions.refusals.clear();
    // The count of one below also proves that the refused attempt left no entry.
    m.start();
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(m.history().size(), 1);
}

TEST_F(AppModelStartTest, DeclinedOtherInstanceLeavesEverythingAsItWas)
{
    const auto other = startInstance(QStringLiteral("tavrel"));
    writeOtherLock(other->processId());
    const QByteArray lock = readFile(lockPath());
    // The scripted reply to the question about the other instance: false declines, true lets it be
    // stopped.
    m_alerts.answers = {false};
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("1"));

    m.start();

    expectNothingStarted();
    ASSERT_EQ(m_alerts.asked.size(), 1);
    EXPECT_EQ(m_alerts.asked[0].kind, QStringLiteral("stopOther"));
    EXPECT_EQ(m_alerts.asked[0].first, QString::number(other->processId()));
    // The other process still runs, so its lock must stay byte for byte.
    EXPECT_EQ(readFile(lockPath()), lock);
    // Settings are not saved before the question is answered; a declined start must not change the
    // remembered choice.
    EXPECT_FALSE(QFileInfo::exists(configDir() + QStringLiteral("config")));
    EXPECT_EQ(other->state(), QProcess::Running);
    other->kill();
    other->waitForFinished();
}

TEST_F(AppModelStartTest, AcceptedOtherInstanceIsStoppedBeforeTheRunBegins)
{
    const auto other = startInstance(QStringLiteral("tavrel"));
    writeOtherLock(other->processId());
    m_alerts.answers = {true};
    AppModel& m = makeModel();
    m.setChoice(QStringLiteral("n"));

    m.start();

    // Gone before start returned: the stop waits for it.
    EXPECT_TRUE(other->waitForFinished(0) || other->state() == QProcess::NotRunning);
    // Qt reports an end by signal as CrashExit; a sleep that ran out by itself would give
    // NormalExit.
    EXPECT_EQ(other->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(m.phase(), Phase::running);
    EXPECT_EQ(readFile(lockPath()), lockText(0, L(QStringLiteral("無制限"))));
}

TEST_F(AppModelStartTest, StaleLocksAreRemovedWithoutAQuestion)
{
    const auto notUs = startInstance(QStringLiteral("sleep")); // a reused pid: not this application
    // None of these names a running instance: a living process with another name, pid 1, a pid
    // that is no number, and a lock without a pid line. Each must be replaced by this run's own
    // lock without asking.
    const QByteArray cases[] = {"PID=" + QByteArray::number(notUs->processId()) + "\nEND_EPOCH=0\nLABEL=\n",
                                "PID=1\nEND_EPOCH=0\nLABEL=\n", "PID=abc\n", "END_EPOCH=5\n"};
    for (const QByteArray& lock : cases) {
        writeFile(lockPath(), lock);
        AppModel& m = makeModel();
        m.setChoice(QStringLiteral("n"));
        m.start();
        EXPECT_TRUE(m_alerts.asked.isEmpty()) << lock.toStdString();
        EXPECT_EQ(m.phase(), Phase::running) << lock.toStdString();
        EXPECT_EQ(readFile(lockPath()), lockText(0, L(QStringLiteral("無制限")))) << lock.toStdString();
    }
    notUs->kill();
    notUs->waitForFinished();
}

TEST_F(AppModelStartTest, StartDoesNothingOutsideSetupOrWhileBusy)
{
    AppModel& m = makeModel();
    m.setLidGuard(true); // the rights prompt stays open: busy
    ASSERT_TRUE(m.isBusy());
    m.start();
    EXPECT_EQ(m.phase(), Phase::setup);
    EXPECT_EQ(m_lid.startPids.size(), 1);

    // Cancelling the prompt ends the busy state without ending setup, so the same start() call now
    // goes through.
    m_lid.completeStart(AdminResult::cancelled());
    m.start();
    ASSERT_EQ(m.phase(), Phase::running);
    const QList<HistoryEntry> history = m.history();
    // A second start during a run must neither add a history entry nor change the phase again.
    m.start();
    EXPECT_EQ(m.history(), history);
    EXPECT_EQ(m_phases.size(), 1);
}

TEST_F(AppModelStartTest, WatchedApplicationThatQuitIsClearedByTheRefresh)
{
    // The entry whose last field is false is left out of the list, and the rest is sorted by name,
    // so ant comes first although it was added last.
    m_apps.apps = {calculator(),
                   {90, QStringLiteral("background"), QStringLiteral("裏"), QString(), false},
                   {91, QStringLiteral("ant"), QStringLiteral("ant"), QString(), true}};
    AppModel& m = makeModel();
    m.refreshRunningApps();
    EXPECT_EQ(m.runningApps(), (QList<AppEntry>{{91, QStringLiteral("ant")}, {77, QStringLiteral("電卓")}}));
    m.setChoice(QStringLiteral("w"));
    m.setWatchPID(77);

    m_apps.apps.removeFirst();
    // Resolving looks at the applications running now, so it already fails here; the stored pid is
    // cleared by the refresh that follows.
    EXPECT_FALSE(m.resolveChoice(m_time));
    m.refreshRunningApps();

    EXPECT_FALSE(m.watchPID());
    m.start();
    expectNothingStarted();
}
