// The delegate's start-up, quit path, launch checks and answers to the run controller and the
// notifications, with a run controller on fakes and a recording tray.
#include "fake-desktop/FakeDesktop.h"

#include "model/ConfigStore.h"
#include "model/Paths.h"
#include "services/LockFile.h"
#include "services/Notifier.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindow.h"
#include "shell/StatusItem.h"
#include "support/AppModelHarness.h"
#include "support/RecordingTrayBackend.h"
#include "ui/Alerts.h"
#include "ui/ShellActions.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class AppDelegateTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVREL_TEST_DATA "/lidguard/fake-pmset"), tool("pmset")));
        setSleepDisabled("0");
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                {QStringLiteral("TAVREL_TEST_PMSET"), tool("pmset")},
                {QStringLiteral("TAVREL_TEST_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/version.json")}});
        Alerts::setPresenterForTesting([this](const AlertContent& alert) {
            m_alertsShown << alert.message;
            return m_answer;
        });
    }
    void TearDown() override
    {
        m_delegate.reset();
        Alerts::setPresenterForTesting({});
        AppModelHarness::TearDown();
    }

    AppDelegate& launch(const Settings& settings = Settings())
    {
        ConfigStore::save(settings);
        AppDelegate::Options options;
        options.arguments = {QStringLiteral("tavrel"), QStringLiteral("--hidden")};
        options.services = services();
        options.tray = std::make_unique<RecordingTrayBackend>(m_tray);
        options.exit = [this](int status) { m_exits << status; };
        m_delegate = std::make_unique<AppDelegate>(std::move(options));
        m_delegate->applicationDidFinishLaunching();
        QCoreApplication::processEvents(); // the start-up's next turn: what it queued runs
        return *m_delegate;
    }
    AppModel& startRun(AppDelegate& delegate)
    {
        AppModel& m = delegate.model();
        m.setChoice(QStringLiteral("1")); // 30 minutes
        m.start();
        return m;
    }
    // Not our child, as another instance is not: a stopped child would stay a zombie until reaped.
    static pid_t startDetached(const QString& program)
    {
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("\"$0\" 600 >/dev/null 2>&1 & echo $!"), program});
        if (!shell.waitForFinished())
            return 0;
        return static_cast<pid_t>(shell.readAllStandardOutput().trimmed().toLongLong());
    }
    // Gone or only waiting to be reaped.
    static bool alive(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        return !text.mid(text.lastIndexOf(')') + 2, 1).startsWith('Z');
    }
    bool windowShown() const { return m_delegate->window()->isVisible(); }

    QString tool(const char* name) const { return m_work.filePath(QLatin1String(name)); }
    // How often the sleep setting has been read.
    int settingReads() const
    {
        QFile log(tool("pmset.log"));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().split('\n').count("-g"));
    }
    void setSleepDisabled(const QByteArray& state)
    {
        QFile file(tool("state"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(state + "\n");
    }

    QTemporaryDir m_work;
    std::shared_ptr<RecordingTrayBackend::Record> m_tray = std::make_shared<RecordingTrayBackend::Record>();
    std::unique_ptr<AppDelegate> m_delegate;
    QList<int> m_exits;
    QStringList m_alertsShown;
    int m_answer = 0;
};

TEST_F(AppDelegateTest, StartUpShowsTheWindowAndFollowsTheCloseAction)
{
    Settings quit;
    quit.closeAction = CloseAction::quit;
    AppDelegate& d = launch(quit);
    EXPECT_TRUE(windowShown()); // also with "--hidden"
    ASSERT_TRUE(TestEnv::waitUntil([&] { return d.statusItem()->exists() == false && m_exits.isEmpty(); }));

    d.model().editSettings([](Settings& s) { s.closeAction = CloseAction::menubar; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return d.statusItem()->exists(); }));
    ASSERT_TRUE(Notifier::shared().onResponse);
}

// The views' quit action and Qt's own quit request (the application menu's item) take the road.
TEST_F(AppDelegateTest, AQuitWithoutShutdownWorkEndsAtOnce)
{
    launch();
    ShellActions::quit();
    EXPECT_EQ(m_exits, QList<int>{0});

    m_delegate.reset();
    m_exits.clear();
    launch();
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_EQ(m_exits, QList<int>{0});
}

// A quit during a run ends it as the user's stop, without end notices, and the process ends only
// once the run's resources are back; a second request meanwhile changes nothing.
TEST_F(AppDelegateTest, AQuitDuringARunWaitsForTheShutdown)
{
    AppDelegate& d = launch();
    AppModel& m = startRun(d);
    ASSERT_EQ(m.phase(), Phase::running);
    // As the application menu's quit item asks.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    d.requestTerminate();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !m_exits.isEmpty(); }));
    EXPECT_EQ(m_exits, QList<int>{0});
    EXPECT_EQ(m.phase(), Phase::finished);
    EXPECT_EQ(m.finishReason(), FinishReason::user);
    EXPECT_TRUE(m_notices.mac.isEmpty());
    EXPECT_TRUE(m_notices.phone.isEmpty());
    EXPECT_TRUE(m_assertions.held.isEmpty());
}

TEST_F(AppDelegateTest, ARunThatEndsBehindAHiddenWindow)
{
    struct Case {
        const char* name;
        CloseAction closeAction;
        bool countdown;
        bool windowShown;
        Phase phase;
        bool quits;
    };
    const Case cases[] = {
        {"menubar: back to setup, window stays hidden", CloseAction::menubar, false, false, Phase::setup, false},
        {"countdown: the window shows it", CloseAction::menubar, true, true, Phase::finished, false},
        {"quit: the application quits", CloseAction::quit, false, false, Phase::finished, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_exits.clear();
        Settings settings;
        settings.closeAction = c.closeAction;
        AppDelegate& d = launch(settings);
        startRun(d);
        d.model().finish(FinishReason::timeup);
        while (!m_lid.pendingReleases.empty())
            m_lid.completeRelease(true);
        d.window()->hide();
        d.finishedWhileMaybeHidden(c.countdown);
        EXPECT_EQ(windowShown(), c.windowShown);
        EXPECT_EQ(d.model().phase(), c.phase);
        const bool quit = TestEnv::waitUntil([&] { return !m_exits.isEmpty(); }, 3000);
        EXPECT_EQ(quit, c.quits);
        m_delegate.reset();
    }
}

TEST_F(AppDelegateTest, AWindowShownWithinTheGraceKeepsTheApplication)
{
    Settings settings;
    settings.closeAction = CloseAction::quit;
    AppDelegate& d = launch(settings);
    d.window()->hide();
    d.finishedWhileMaybeHidden(false);
    d.showWindow();
    EXPECT_FALSE(TestEnv::waitUntil([&] { return !m_exits.isEmpty(); }, 2500));
}

TEST_F(AppDelegateTest, NotificationResponses)
{
    AppDelegate& d = launch();
    AppModel& m = startRun(d);
    const qint64 before = m.remaining();
    Notifier::shared().onResponse(Notifier::extend30);
    EXPECT_EQ(m.remaining(), before + 1800);
    Notifier::shared().onResponse(Notifier::extend60);
    EXPECT_EQ(m.remaining(), before + 1800 + 3600);
    Notifier::shared().onResponse(QStringLiteral("something else"));
    EXPECT_EQ(m.remaining(), before + 5400);

    d.window()->hide();
    Notifier::shared().onResponse(Notifier::defaultAction);
    EXPECT_TRUE(windowShown());
}

// Another live instance's lock: declining quits this one, agreeing stops the other and removes its
// lock once it has gone.
TEST_F(AppDelegateTest, AnotherInstanceAtLaunch)
{
    const QString other = m_work.filePath(QStringLiteral("tavrel-other"));
    // A copy, not a link: the executable itself must carry the application's word.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), other));
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        m_exits.clear();
        m_alertsShown.clear();
        m_answer = answer;
        const pid_t pid = startDetached(other);
        ASSERT_GT(pid, 1);
        writeFile(Paths::lockFile(), "PID=" + QByteArray::number(pid) + "\nEND_EPOCH=0\nLABEL=無制限\n");
        launch(); // the checks run on the start-up's next turn
        ASSERT_EQ(m_alertsShown.size(), 1);
        if (answer == 0) {
            EXPECT_EQ(m_exits, QList<int>{0});
            EXPECT_TRUE(alive(pid));
            EXPECT_TRUE(QFile::exists(Paths::lockFile()));
        } else {
            EXPECT_TRUE(m_exits.isEmpty());
            EXPECT_FALSE(alive(pid));
            EXPECT_FALSE(QFile::exists(Paths::lockFile()));
        }
        ::kill(pid, SIGKILL);
        m_delegate.reset();
    }
}

// A sleep setting left on asks once it has stayed on for five seconds, unless this instance has
// armed the lid-closed mode itself.
TEST_F(AppDelegateTest, ALeftoverLidSettingIsOfferedForRestore)
{
    setSleepDisabled("1");
    m_answer = 0; // restore
    launch();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !m_alertsShown.isEmpty(); }, 20000));
    EXPECT_EQ(m_alertsShown.size(), 1);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !m_lid.pendingRestores.empty(); }));
}

// The process waits for the launch checks' background work before it ends: a quit must not wait
// out the five seconds of watching a left-over setting.
TEST_F(AppDelegateTest, AQuitCutsTheLeftoverWaitShort)
{
    setSleepDisabled("1");
    AppDelegate& d = launch();
    // Inside the wait: the first read found the setting on, the wait's own first read too.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settingReads() >= 2; }));
    EXPECT_GT(QThreadPool::globalInstance()->activeThreadCount(), 0);
    d.requestTerminate();
    EXPECT_EQ(m_exits, QList<int>{0});
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(2500));
    QCoreApplication::processEvents(); // an offer the work queued would be shown now
    EXPECT_TRUE(m_alertsShown.isEmpty());
}

TEST_F(AppDelegateTest, AnUnknownOrOffSettingAsksNothing)
{
    AppDelegate& d = launch(); // the setting reads off
    QFile::remove(tool("state"));
    writeFile(tool("g-status"), "1");
    d.launchChecks();
    EXPECT_FALSE(TestEnv::waitUntil([&] { return !m_alertsShown.isEmpty(); }, 7000));
}

} // namespace
