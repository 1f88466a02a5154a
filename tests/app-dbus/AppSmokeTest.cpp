// The real program on the fake desktop in the test mode: it starts, a run is started and driven
// through the status menu's actions, and a termination signal ends the run as a quit and the
// process cleanly.
#include "fake-desktop/FakeDesktop.h"

#include "support/AppProgram.h"
#include "support/LoopbackServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace FakeDesktop;

namespace {

// The limit in milliseconds for each wait on the program: one minute, so that a slow machine does
// not fail a test.
constexpr int generousMs = 60000;

class AppSmokeTest : public ::testing::TestWithParam<int> {
protected:
    // Builds the folder that start() points the program at: its configuration, a copy of the fake
    // pmset and the sensor readings. The files must exist before start(), so they are written here
    // and not in the tests.
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_TRUE(m_work.isValid());
        for (const char* folder : {"config", "tools"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVREL_TEST_DATA "/lidguard/fake-pmset"), path("tools/pmset")));
        // The fake pmset's state: 0 reads as the sleep setting being off, so no left-over setting
        // is there to be offered for restore at launch.
        write("tools/state", "0\n");
        write("sensors", "POWER=ac\nBATTERY=80\nEXTERNAL=0\nLID=open\n");
    }

    // A failed ASSERT leaves the test's body early, possibly with the program still running, so it
    // is stopped here and not at the end of each test.
    void TearDown() override { AppProgram::stop(m_app); }

    QString path(const char* name) const { return m_work.filePath(QLatin1String(name)); }
    void write(const char* name, const QByteArray& data)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    void start(const QString& menuScript, const QStringList& extra = {})
    {
        QProcessEnvironment env = AppProgram::environment(path("home"));
        env.insert(QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("TAVREL_TEST_CONFIG_DIR"), path("config"));
        env.insert(QStringLiteral("TAVREL_TEST_PMSET"), path("tools/pmset"));
        env.insert(QStringLiteral("TAVREL_TEST_SENSORS"), path("sensors"));
        env.insert(QStringLiteral("TAVREL_TEST_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/version.json"));
        env.insert(QStringLiteral("TAVREL_TEST_MENU"), menuScript);
        // Splits at the first equals sign only: section 0 is the name, and everything from section
        // 1 on is the value, so a value may contain further equals signs. The extras go in last
        // and therefore replace a default of the same name, as the update test does with its feed.
        for (const QString& pair : extra)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        m_app.start(AppProgram::path(), {QStringLiteral("--hidden")});
        ASSERT_TRUE(m_app.waitForStarted());
    }

    // Standard output so far.
    QByteArray output()
    {
        // Each read empties the process's buffer, so the text is collected in m_out. Otherwise a
        // line that came along with an earlier one would be lost to the next search.
        m_out += m_app.readAllStandardOutput();
        return m_out;
    }
    bool printed(const QByteArray& line)
    {
        return TestEnv::waitUntil([&] { return output().contains(line); }, generousMs);
    }
    bool ended()
    {
        return TestEnv::waitUntil([&] { return m_app.state() == QProcess::NotRunning; }, generousMs);
    }

    QList<Inhibitor> heldByApp() const
    {
        // The list covers other processes' inhibitors too, so they are told apart by process id.
        // This works only while the program runs: QProcess reports 0 as the id afterwards.
        QList<Inhibitor> held;
        for (const Inhibitor& inhibitor : logindInhibitors()) {
            if (inhibitor.pid == static_cast<uint>(m_app.processId()))
                held << inhibitor;
        }
        return held;
    }

    // The reason of the newest run, which stands first in the history. A missing file, unreadable
    // JSON and an empty list all give an empty string.
    QString lastReason() const
    {
        QFile file(path("config/history.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
        return entries.isEmpty() ? QString() : entries.first().toObject().value(QStringLiteral("reason")).toString();
    }

    // Members are destroyed in reverse order, so the process object goes before the folder its
    // program works in.
    QTemporaryDir m_work;
    QProcess m_app;
    QByteArray m_out;
};

// The parameter is the signal to send. The menu script first brings the run into a known state,
// then the signal must end it with everything the run held given back.
TEST_P(AppSmokeTest, ASignalDuringARunEndsItAsAQuit)
{
    // The duration chosen here is 1800 seconds. Pausing twice leaves the run unpaused, and
    // extending adds another 1800, which makes 3600.
    start(QStringLiteral("startDuration:0,togglePause,togglePause,extend"));
    ASSERT_TRUE(printed("test menu: startDuration phase=running paused=0 remaining=1800"));
    ASSERT_TRUE(printed("test menu: togglePause phase=running paused=1"));
    ASSERT_TRUE(printed("test menu: extend phase=running paused=0"));
    // A second may pass between the steps, so 3599 is accepted as well.
    EXPECT_TRUE(output().contains("remaining=3600") || output().contains("remaining=3599")) << output().constData();
    EXPECT_TRUE(QFile::exists(path("config/current")));
    // Without this wait the last check of the test could pass merely because no inhibitor had been
    // taken yet.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !heldByApp().isEmpty(); }, generousMs));

    // Kept now because the process object no longer knows the id once the program has ended, and
    // the last check still needs it.
    const qint64 pid = m_app.processId();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), GetParam()), 0);
    ASSERT_TRUE(ended());
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit) << m_app.readAllStandardError().constData();
    EXPECT_EQ(m_app.exitCode(), 0) << m_app.readAllStandardError().constData();
    // This file was there during the run; a quit that skipped the run's own ending would leave it
    // behind.
    EXPECT_FALSE(QFile::exists(path("config/current")));
    // The signal counts as the user's stop, so the history records the same reason as for a quit.
    EXPECT_EQ(lastReason(), QStringLiteral("user"));
    // The inhibitor list belongs to another service, which may notice the program's end a little
    // later, hence a wait and not a single look.
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] {
            for (const Inhibitor& inhibitor : logindInhibitors()) {
                if (inhibitor.pid == static_cast<uint>(pid))
                    return false;
            }
            return true;
        },
        generousMs));
}

INSTANTIATE_TEST_SUITE_P(Signals, AppSmokeTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// Reuses the set-up for tests that take no parameter. GetParam() must not be called in them, as
// there is no value to return.
class AppStartTest : public AppSmokeTest {};

TEST_F(AppStartTest, WithoutARunASignalEndsAtOnce)
{
    start(QStringLiteral("togglePause"));
    // With no run to pause the phase stays at setup. The line also shows that the program has come
    // far enough to work through its menu script.
    ASSERT_TRUE(printed("test menu: togglePause phase=setup"));
    ASSERT_EQ(::kill(static_cast<pid_t>(m_app.processId()), SIGTERM), 0);
    ASSERT_TRUE(ended());
    EXPECT_EQ(m_app.exitCode(), 0);
    // No run took place, so the history has no entry and no reason.
    EXPECT_TRUE(lastReason().isEmpty());
}

// A FIFO where the user defaults or the login item's entry belong (a restored backup, a wrong link)
// would block the start in open(), before the event loop that answers the signal.
TEST_F(AppStartTest, FifosInPlaceOfTheDefaultsAndTheLoginEntryDelayNothing)
{
    const QString config = path("home") + QStringLiteral("/.config");
    const QString defaults = config + QStringLiteral("/jp.hedmarsk/tavrel.ini");
    const QString entry = config + QStringLiteral("/autostart/jp.hedmarsk.tavrel.desktop");
    for (const QString& fifo : {defaults, entry}) {
        // mkfifo() creates no parent folders, so they are made first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).absolutePath()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }
    start(QStringLiteral("togglePause"));
    ASSERT_TRUE(printed("test menu: togglePause phase=setup")) << m_app.readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(m_app.processId()), SIGTERM), 0);
    ASSERT_TRUE(ended());
    EXPECT_EQ(m_app.exitCode(), 0);
    // Reading empties the buffer, so both messages are looked for in one copy. The read in the
    // assertion further up happens only if that assertion fails.
    const QByteArray log = m_app.readAllStandardError();
    EXPECT_TRUE(log.contains("tavrel.ini を tavrel.ini.unreadable として残しました")) << log.constData();
    EXPECT_TRUE(log.contains("ログイン項目のファイルを読めませんでした")) << log.constData();
}

// Closing to the tray is a step of its own: it waits for no update check and opens no window.
TEST_F(AppStartTest, ClosingToTheTrayIsNotTheUpdatesStep)
{
    start(QStringLiteral("startDuration:0,closeToTray"));
    ASSERT_TRUE(printed("test menu: closeToTray phase=running")) << output().constData();
    EXPECT_FALSE(output().contains("test menu: updates")) << output().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(m_app.processId()), SIGTERM), 0);
    ASSERT_TRUE(ended());
}

// The feed on this machine offers 99.1 while the program is 1.22, and both places that announce a
// new version must name it.
TEST_F(AppStartTest, ANewerVersionShowsInTheStatusMenuAndTheSettings)
{
    LoopbackServer site;
    site.serve("/apps/tavrel/version.json", 200,
               R"({"version":"99.1","url":")" + site.url(QStringLiteral("/apps/tavrel/")).toUtf8() + R"("})");
    start(QStringLiteral("updates"),
          {QStringLiteral("TAVREL_TEST_UPDATE_URL=") + site.url(QStringLiteral("/apps/tavrel/version.json"))});
    // The first check comes 10 seconds after the launch.
    ASSERT_TRUE(printed("test menu: updates ")) << m_app.readAllStandardError().constData();
    // The step prints the status menu's item after "menu=" and the settings' update row after
    // "row=", so one piece of output answers for both.
    const QString line = QString::fromUtf8(output());
    EXPECT_TRUE(line.contains(QStringLiteral("menu=新しいバージョン 99.1 があります…"))) << qPrintable(line);
    EXPECT_TRUE(line.contains(QStringLiteral("row=新しいバージョン 99.1 があります（今は 1.22）"))) << qPrintable(line);
    // The launch's offer read the feed beside the version's page once more.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return site.requests().size() >= 2; }, generousMs));
    // The feed must be the first thing asked for.
    EXPECT_EQ(site.requests().first(), "/apps/tavrel/version.json");
    ASSERT_EQ(::kill(static_cast<pid_t>(m_app.processId()), SIGTERM), 0);
    ASSERT_TRUE(ended());
}

} // namespace
