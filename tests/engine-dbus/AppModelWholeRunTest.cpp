// Whole runs on the fake desktop in the test mode without administrator rights: the system's own
// power assertions (logind and the screen saver of the fake desktop), system watch, recorders and
// lid-closed mode, whose launcher and watchdog run for real with the user's rights against a fake
// pmset that keeps its state and a log in a temporary folder. Power and battery come from the test
// sensors file. Only the clock and the run's timers are the test's, so a run takes no real time.
#include "fake-desktop/FakeDesktop.h"

#include "engine/AppModel.h"
#include "engine/LidControl.h"
#include "model/ConfigStore.h"
#include "model/Paths.h"
#include "model/PresetStore.h"
#include "platform/AppBundle.h"
#include "services/LockFile.h"
#include "shell/SystemObjects.h"
#include "shell/SystemRunServices.h"
#include "support/FakeRunServices.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace FakeDesktop;

namespace {

// Upper limit in milliseconds for waits on real processes and bus calls, which the test's clock
// does not drive.
constexpr int generousMs = 60000;

QString dataFile(const char* name)
{
    return QStringLiteral(TAVREL_TEST_DATA "/lidguard/") + QLatin1String(name);
}

// The processes whose command line holds `token`: the watchdog carries the release marker's path.
QList<qint64> processesMentioning(const QByteArray& token)
{
    // Entries of /proc that are not numbers are skipped, and a process that ends during the scan
    // just fails to open. Arguments in cmdline are separated by null bytes, so the token has to
    // lie within a single argument.
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (number && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(token))
            found << pid;
    }
    return found;
}

// Each test works in its own temporary folder: the tools folder holds the fake pmset with its
// state and log, next to it lie the sensors file and a small application bundle. SetUp prepares
// these before a test calls makeModel, and tick then moves the run forward.
class AppModelWholeRunTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_TRUE(m_work.isValid());
        // An empty name gives the path of the tools folder itself.
        ASSERT_TRUE(QDir().mkpath(tool("")));
        ASSERT_TRUE(QDir().mkpath(bundleBin()));
        ASSERT_TRUE(QFile::copy(dataFile("fake-pmset"), tool("pmset")));
        ASSERT_TRUE(QFile::copy(dataFile("fake-ioreg"), bundleBin() + QStringLiteral("ioreg")));
        writeFile(bundleBin() + QStringLiteral("coverstay"), "#!/bin/sh\nexit 0\n");
        // "0" means that lid-closed mode is off; armLid waits for this file to say "1".
        writeFile(tool("state"), "0\n");
        writeFile(tool("batt"),
                  "Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t80%; charged; present: true\n");
        AppBundle::setPathForTesting(m_work.filePath(QStringLiteral("Tavrel.app")));
        setSensors("POWER=ac\nBATTERY=80\nEXTERNAL=0\nLID=open\n");
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                {QStringLiteral("TAVREL_TEST_PMSET"), tool("pmset")},
                {QStringLiteral("TAVREL_TEST_SENSORS"), sensors()}});

        // The watchdog follows a process with the application's word in its command line.
        const QString app = m_work.filePath(QStringLiteral("tavrel-app"));
        // Started through the link, sleep has the link's path as the first word of its command
        // line, which puts tavrel-app there. Its 600 seconds are meant to outlast a test; TearDown
        // kills it.
        ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sleep"), app));
        m_app.start(app, {QStringLiteral("600")});
        ASSERT_TRUE(m_app.waitForStarted());
    }

    void TearDown() override
    {
        // The model goes first, while the processes and fakes it works with are still there.
        m_model.reset();
        // A watchdog left by a failed test is ours to stop.
        for (const qint64 pid : watchdogs())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        m_app.kill();
        m_app.waitForFinished();
        // The bundle path is shared by the whole test program, so later tests need the usual one
        // back.
        AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
        TempHomeTest::TearDown();
    }

    AppModel& makeModel(const Settings& settings)
    {
        // The settings reach the model through the store alone, so they are saved before it is
        // built.
        ConfigStore::save(settings);
        SystemObjects::install();
        AppModel::Services services;
        // Wall clock and elapsed time both read m_time, so they cannot drift apart during a run.
        services.clock = [this] { return m_time; };
        services.elapsedClock = [this] { return m_time.toMSecsSinceEpoch(); };
        services.timers = &m_timers;
        services.alerts = &m_alerts;
        services.lid = &LidControl::system();
        services.touchID = &m_touchID;
        services.notices = &m_notices;
        services.apps = &m_apps;
        // The run is given the pid of the sleeping process, not that of the test.
        services.pid = static_cast<qint32>(m_app.processId());
        // Whatever was not set above is filled in by the system's own services.
        m_model = std::make_unique<AppModel>(m_system.complete(std::move(services)));
        m_model->setOnFinished([this](bool started) { m_finished << started; });
        return *m_model;
    }

    // The lid-closed mode switched on from the setup screen, for real.
    bool armLid(AppModel& m)
    {
        // Switching on continues after setLidGuard returns, so the result counts once the model is
        // no longer busy. Both the model and the fake pmset's state must then agree that the mode
        // is on.
        m.setLidGuard(true);
        return TestEnv::waitUntil([&] { return !m.isBusy(); }, generousMs) && m.lidGuardStarted() && state() == "1";
    }

    // One tick is one second of the run: a run of "3s" is still going after two ticks and finished
    // after the third.
    void tick(int count = 1) { m_timers.advance(m_time, count); }

    QString tool(const char* name) const { return m_work.filePath(QStringLiteral("tools/")) + QLatin1String(name); }
    QString bundleBin() const { return m_work.filePath(QStringLiteral("Tavrel.app/Contents/MacOS/")); }
    QString sensors() const { return m_work.filePath(QStringLiteral("sensors")); }
    void setSensors(const QByteArray& text) { writeFile(sensors(), text); }
    QByteArray state() const { return readFile(tool("state")).trimmed(); }
    int pmsetLogged(const QByteArray& line) const
    {
        // Counts whole lines equal to the given one, not lines that merely contain it.
        return static_cast<int>(readFile(tool("pmset.log")).split('\n').count(line));
    }
    QList<qint64> watchdogs() const { return processesMentioning(QFile::encodeName(Paths::lidReleaseFile())); }
    // Empty both when there is no history entry and when the first entry has no reason yet.
    QString storedReason() const
    {
        const auto history = PresetStore::load<HistoryEntry>(PresetStore::historyFile());
        return history && !history->isEmpty() ? history->first().reason.value_or(QString()) : QString();
    }

    // Nothing of the run is held any more: no inhibitor, no lock file, no lid-closed setting.
    void expectNothingHeld()
    {
        // Inhibitors and the watchdog may go a little after the run has ended, so these two are
        // polled; the rest must already be gone when this is called.
        EXPECT_TRUE(TestEnv::waitUntil([] { return logindInhibitors().isEmpty(); }, generousMs));
        EXPECT_TRUE(screenSaverInhibits().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Paths::configDir() + QStringLiteral("current")));
        EXPECT_EQ(state(), "0");
        EXPECT_TRUE(TestEnv::waitUntil([this] { return watchdogs().isEmpty(); }, generousMs));
    }

    QTemporaryDir m_work;
    QProcess m_app;
    QDateTime m_time = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
    SystemRunServices m_system;
    FakeTimerFactory m_timers;
    FakeRunAlerts m_alerts;
    FakeTouchIDControl m_touchID;
    FakeRunNotices m_notices;
    FakeRunningApps m_apps;
    QList<bool> m_finished;
    // Declared last and so destroyed first, before the clock, timers and fakes it was given.
    std::unique_ptr<AppModel> m_model;
};

} // namespace

TEST_F(AppModelWholeRunTest, LidClosedRunEndsByTimeGivesEverythingBackAndRunsTheEndAction)
{
    Settings settings;
    settings.thenAction = ThenAction::sleep;
    AppModel& m = makeModel(settings);
    m.setChoice(QStringLiteral("i"));
    m.setCustomText(QStringLiteral("3s"));
    // The mode has to be on before start() for the run to count as lid-closed.
    ASSERT_TRUE(armLid(m));

    m.start();
    ASSERT_EQ(m.phase(), Phase::running);
    EXPECT_TRUE(m.lidOnNow());
    EXPECT_TRUE(TestEnv::waitUntil([] { return logindInhibitors().size() == 3; }, generousMs));
    EXPECT_EQ(screenSaverInhibits().size(), 1);
    ASSERT_TRUE(LockFile(Paths::configDir(), 0).read());

    tick(2);
    EXPECT_EQ(m.phase(), Phase::running);
    tick();
    ASSERT_EQ(m.phase(), Phase::finished);
    EXPECT_EQ(m.finishReason(), FinishReason::timeup);
    EXPECT_EQ(m.guardedSeconds(), 3);
    EXPECT_EQ(storedReason(), QStringLiteral("timeup"));
    // The phase turns to finished before the lid setting is back, because real processes restore
    // it while the test's clock stands still.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m.lidRestore() != LidRestore::restoring; }, generousMs));
    EXPECT_EQ(m.lidRestore(), LidRestore::restored);
    EXPECT_FALSE(m.isBusy());
    expectNothingHeld();

    EXPECT_EQ(m_finished, QList<bool>{true});
    // The end action does not come with the finish: the log has no sleepnow yet, and exactly one
    // after five more ticks.
    EXPECT_EQ(pmsetLogged("sleepnow"), 0);
    tick(5);
    EXPECT_EQ(pmsetLogged("sleepnow"), 1);
    EXPECT_EQ(m_notices.mac.last().first, QStringLiteral("時間になりました。スリープできる状態に戻しました。"));
    EXPECT_TRUE(m_alerts.asked.isEmpty());
}

TEST_F(AppModelWholeRunTest, BatteryFloorInTheSensorsFileEndsTheRun)
{
    setSensors("POWER=battery\nBATTERY=50\nEXTERNAL=0\nLID=open\n");
    Settings settings;
    settings.conditions.batteryFloor = 20;
    AppModel& m = makeModel(settings);
    m.setChoice(QStringLiteral("n"));
    m.start();
    ASSERT_EQ(m.phase(), Phase::running);
    EXPECT_TRUE(m.onBattery());
    // At 50% with a floor of 20 the run goes on, although the file is read again during these ten
    // ticks.
    tick(10);
    EXPECT_EQ(m.phase(), Phase::running);

    // A charge equal to the floor is enough to end the run.
    setSensors("POWER=battery\nBATTERY=20\nEXTERNAL=0\nLID=open\n");
    tick(5); // the fifth tick reads the file again

    ASSERT_EQ(m.phase(), Phase::finished);
    EXPECT_EQ(m.finishReason(), FinishReason::battery);
    EXPECT_EQ(storedReason(), QStringLiteral("battery"));
    EXPECT_EQ(m_notices.mac.last().first,
              QStringLiteral("バッテリーが 20% を切ったので、スリープできる状態に戻しました。"));
    expectNothingHeld();
}

TEST_F(AppModelWholeRunTest, QuitDuringALidClosedRunRepliesOnceTheSettingIsBack)
{
    Settings settings;
    settings.thenAction = ThenAction::sleep;
    AppModel& m = makeModel(settings);
    m.setChoice(QStringLiteral("n"));
    ASSERT_TRUE(armLid(m));
    m.start();
    ASSERT_EQ(m.phase(), Phase::running);
    tick(7);
    ASSERT_TRUE(m.needsShutdownWork());

    bool replied = false;
    m.shutdown([&] { replied = true; });
    // shutdown() returns before the setting is back; the reply comes later, during the wait below.
    EXPECT_FALSE(replied);

    ASSERT_TRUE(TestEnv::waitUntil([&] { return replied; }, generousMs));
    EXPECT_EQ(state(), "0");
    EXPECT_EQ(storedReason(), QStringLiteral("user"));
    expectNothingHeld();
    // One tick more than the five after which a run that ended by time had put the machine to
    // sleep. Quitting runs no end action, even with sleep chosen, and gives no finish callback or
    // notice.
    tick(6);
    EXPECT_TRUE(m_finished.isEmpty());
    EXPECT_EQ(pmsetLogged("sleepnow"), 0);
    EXPECT_TRUE(m_notices.mac.isEmpty());
}
