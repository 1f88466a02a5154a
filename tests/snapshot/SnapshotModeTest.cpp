// The snapshot mode's rules, and the real program drawing screens into PNG files on the fake desktop.
#include "snapshot/SnapshotMode.h"
#include "snapshot/SnapshotSamples.h"

#include "fake-desktop/FakeDesktop.h"
#include "support/AppProgram.h"
#include "support/TestEnv.h"
#include "ui/AppearanceState.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An upper limit for one run of the program, in milliseconds. The wait ends as soon as the program
// does, so only a hanging run takes the full minute.
constexpr int generousMs = 60000;

TEST(SnapshotRulesTest, MenubarPathReplacesEveryPng)
{
    EXPECT_EQ(Snapshot::menubarPath(QStringLiteral("/tmp/a.png")), QStringLiteral("/tmp/a-menubar.png"));
    // A folder whose name holds ".png" is changed as well, so the second picture can land in a
    // different folder. The match is case-sensitive, which leaves "a.PNG" as it is.
    EXPECT_EQ(Snapshot::menubarPath(QStringLiteral("/tmp/x.png/a.png")),
              QStringLiteral("/tmp/x-menubar.png/a-menubar.png"));
    EXPECT_EQ(Snapshot::menubarPath(QStringLiteral("/tmp/a.PNG")), QStringLiteral("/tmp/a.PNG"));
}

TEST(SnapshotRulesTest, DelaysFollowTheSwitchAndFallBack)
{
    // Seconds become rounded milliseconds, so 0.0004 gives 0 and 0.0006 gives 1. The status item
    // comes 300 ms before the capture but not before 500: "4.06" gives 4060 and 3760, while "0.2"
    // gives 200 and 500. A missing, unreadable, negative or nan value counts as one second.
    const QList<std::tuple<QString, int, int>> cases{{{}, 1000, 700},      {"0.2", 200, 500},  {"2", 2000, 1700},
                                                     {"soon", 1000, 700},  {"-1", 1000, 700},  {"nan", 1000, 700},
                                                     {"4.06", 4060, 3760}, {"0.0004", 0, 500}, {"0.0006", 1, 500}};
    for (const auto& [delay, capture, item] : cases) {
        Environment env{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/tmp/x.png")}};
        // A null text stands for a variable that is not set at all, which is a different case from
        // one holding unusable text.
        if (!delay.isNull())
            env.insert(QStringLiteral("TAVREL_SNAPSHOT_DELAY"), delay);
        Snapshot::setEnvForTesting(env);
        EXPECT_EQ(Snapshot::captureDelayMs(), capture) << delay.toStdString();
        EXPECT_EQ(Snapshot::statusItemDelayMs(), item) << delay.toStdString();
    }
    // These tests have no fixture to clean up after them, so each one that sets the override drops
    // it itself.
    Snapshot::setEnvForTesting(std::nullopt);
}

TEST(SnapshotRulesTest, MadeUpTimesThatNoDateHoldsFallBack)
{
    // One fixed moment is passed in and measured against, so the exact comparisons do not depend
    // on how long the test takes.
    const QDateTime now = QDateTime::currentDateTime();
    // Remaining seconds and idle seconds; the run's end and the idle start, in seconds from now.
    const QList<std::tuple<QString, QString, qint64, std::optional<qint64>>> cases{
        {QStringLiteral("4000"), QStringLiteral("90"), 4000, -90},
        {QStringLiteral("9000000000000000000"), QStringLiteral("1e30"), 2700, std::nullopt},
        {QStringLiteral("-9223372036854775808"), QStringLiteral("-1e30"), 2700, std::nullopt},
    };
    for (const auto& [remaining, idle, end, idleFrom] : cases) {
        Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT_REMAINING"), remaining},
                                               {QStringLiteral("TAVREL_SNAPSHOT_IDLE"), idle}});
        const Snapshot::RunningTimes times = Snapshot::runningTimes(now);
        EXPECT_EQ(now.secsTo(times.end), end) << remaining.toStdString();
        // The run lasts an hour whatever time remains, so the start is worked out from the end:
        // with 2700 seconds left it began 900 seconds ago.
        EXPECT_EQ(times.start.secsTo(times.end), 3600) << remaining.toStdString();
        // Stops the test on a mismatch, because the next step reads the optional's value.
        ASSERT_EQ(times.idleSince.has_value(), idleFrom.has_value()) << idle.toStdString();
        if (idleFrom) {
            EXPECT_EQ(now.secsTo(*times.idleSince), *idleFrom);
        }
    }
    Snapshot::setEnvForTesting(std::nullopt);
}

TEST(SnapshotRulesTest, SampleRecordsAreTheThreePresetsAndTwoRuns)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QList<UserPreset> presets = SnapshotSamples::presets();
    // The size is asserted before the elements are read, as indexing past the end of a QList is
    // undefined.
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[0].name, QStringLiteral("発表・会議"));
    EXPECT_EQ(presets[0].spec.durationKey, QStringLiteral("3"));
    EXPECT_EQ(presets[1].spec.kind, RunSpec::Kind::watch);
    EXPECT_EQ(presets[1].spec.thenAction, QStringLiteral("display"));
    EXPECT_TRUE(presets[2].spec.lid);
    const QList<HistoryEntry> history = SnapshotSamples::history(now);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].startedAt, now.addSecs(-3 * 3600));
    // 6480 seconds are 1 hour 48 minutes, which fits into the three hours since this run began.
    EXPECT_EQ(history[0].guardedSeconds, 6480);
    EXPECT_EQ(history[1].reason, QStringLiteral("timeup"));
}

// The real program on the fake desktop, one screen a run.
class SnapshotRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_TRUE(m_work.isValid());
        // "out.png" is a folder on purpose: the status item test needs a path with ".png" in two
        // places. Its "-menubar" partner is not made here.
        for (const char* folder : {"config", "out.png"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
    }

    QString path(const char* name) const { return m_work.filePath(QLatin1String(name)); }

    struct Result {
        int exitCode = -1;
        QString out;
    };

    // Runs the program once to its end and returns its exit code and printed text. The checks
    // inside are EXPECT ones, because GoogleTest's ASSERT macros need a function returning void.
    Result snapshot(const QString& png, const QStringList& switches)
    {
        QProcessEnvironment env = AppProgram::environment(path("home"));
        env.insert(QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("TAVREL_TEST_CONFIG_DIR"), m_configDir);
        env.insert(QStringLiteral("TAVREL_SNAPSHOT"), png);
        // Half a second shortens each run. By the delay rules, capture and status item both fall
        // at 500 ms.
        env.insert(QStringLiteral("TAVREL_SNAPSHOT_DELAY"), QStringLiteral("0.5"));
        // Splits at the first equals sign and keeps the rest whole, so a value may hold further
        // ones. These are inserted last and therefore replace a default of the same name.
        for (const QString& pair : switches)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        QProcess app;
        app.setProcessEnvironment(env);
        // A relative configuration folder is resolved from here, which one of the tests below
        // depends on.
        app.setWorkingDirectory(m_work.path());
        app.start(AppProgram::path());
        EXPECT_TRUE(app.waitForStarted());
        EXPECT_TRUE(TestEnv::waitUntil([&] { return app.state() == QProcess::NotRunning; }, generousMs))
            << app.readAllStandardError().constData();
        // Ends a run that outlasted the wait, before its exit code and output are collected.
        AppProgram::stop(app);
        return {app.exitCode(), QString::fromUtf8(app.readAllStandardOutput())};
    }

    // The "snapshot: PATH WxH" size, which must be the file's own.
    static QSize printedSize(const QString& out, const QString& png)
    {
        // The path is escaped because its dots would match any character, and the multiline option
        // lets the anchors match one line among several.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^snapshot: ") + QRegularExpression::escape(png) +
                                   QStringLiteral(" (\\d+)x(\\d+)$"),
                               QRegularExpression::MultilineOption)
                .match(out);
        // Without a match the size is the invalid -1x-1, which no image has, so a missing line
        // fails the comparison.
        return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
    }

    // The window colour of the palette, compared with the top left pixel to tell which appearance
    // was drawn.
    static QColor ground(Appearance appearance) { return AppearanceState::palette(appearance).color(QPalette::Window); }

    // Has to stay above m_configDir, whose initial value is worked out from this folder by path().
    QTemporaryDir m_work;
    QString m_configDir = path("config");
};

TEST_F(SnapshotRunTest, ScreensInBothAppearances)
{
    struct Case {
        const char* name;
        QStringList switches;
        QString state; // the beginning of the state line
        int width;
        Appearance appearance;
    };
    // Each state text is a beginning only. Those ending in "600x" or "781x" pin the width and
    // leave the height open, while the changelog's names both, 560x520.
    const QList<Case> cases{
        {"setup", {}, "state: phase=setup mode=timer choice=2 lid=false window=600x", 600, Appearance::light},
        {"running-dark",
         {"TAVREL_SNAPSHOT_PHASE=running", "TAVREL_SNAPSHOT_APPEARANCE=dark", "TAVREL_SNAPSHOT_MODE=infinite",
          "TAVREL_SNAPSHOT_LID=1"},
         "state: phase=running mode=infinite choice=2 lid=true window=600x",
         600,
         Appearance::dark},
        {"finished",
         {"TAVREL_SNAPSHOT_PHASE=finished", "TAVREL_SNAPSHOT_REASON=battery", "TAVREL_SNAPSHOT_COUNTDOWN=1"},
         "state: phase=finished mode=timer",
         600,
         Appearance::light},
        {"settings-dark",
         {"TAVREL_SNAPSHOT_PHASE=settings", "TAVREL_SNAPSHOT_TAB=notify", "TAVREL_SNAPSHOT_APPEARANCE=dark"},
         "state: phase=setup mode=timer choice=2 lid=false window=781x",
         781,
         Appearance::dark},
        {"changelog",
         {"TAVREL_SNAPSHOT_PHASE=changelog"},
         "state: phase=setup mode=timer choice=2 lid=false window=560x520",
         560,
         Appearance::light},
    };
    for (const Case& c : cases) {
        const QString png = m_work.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        const Result result = snapshot(png, c.switches);
        EXPECT_EQ(result.exitCode, 0) << c.name;
        EXPECT_TRUE(result.out.startsWith(c.state)) << c.name << "\n" << result.out.toStdString();
        const QImage image(png);
        // An image that did not load has no pixels to compare, so the test stops here.
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(printedSize(result.out, png), image.size()) << c.name;
        EXPECT_EQ(image.width(), c.width) << c.name; // at a pixel ratio of 1
        EXPECT_EQ(image.pixelColor(0, 0), ground(c.appearance)) << c.name;
    }
}

TEST_F(SnapshotRunTest, StatusItemImageBesideTheShot)
{
    const QString png = path("out.png") + QStringLiteral("/running.png");
    const Result result = snapshot(png, {"TAVREL_SNAPSHOT_PHASE=running", "TAVREL_SNAPSHOT_MENUBAR=1"});
    // This run happens while the folder for the status item's picture does not exist, and it must
    // still succeed and name the path.
    EXPECT_EQ(result.exitCode, 0);
    const QString menubar = path("out-menubar.png") + QStringLiteral("/running-menubar.png");
    // Every ".png" of the path is replaced, the folder's too.
    EXPECT_TRUE(result.out.contains(QStringLiteral("status item: ") + menubar + QLatin1Char(' ')))
        << result.out.toStdString();
    QDir().mkpath(path("out-menubar.png"));
    // With the folder in place the same run is repeated, and only now is the picture itself looked
    // for.
    const Result again = snapshot(png, {"TAVREL_SNAPSHOT_PHASE=running", "TAVREL_SNAPSHOT_MENUBAR=1"});
    EXPECT_FALSE(QImage(menubar).isNull()) << again.out.toStdString();

    // Only the running phase has one.
    const Result setup = snapshot(path("setup.png"), {"TAVREL_SNAPSHOT_MENUBAR=1"});
    EXPECT_FALSE(setup.out.contains(QStringLiteral("status item:")));
}

TEST_F(SnapshotRunTest, MadeUpRecordsNeverReachTheUsersFiles)
{
    QFile presets(path("config/presets.json"));
    ASSERT_TRUE(presets.open(QIODevice::WriteOnly));
    const QByteArray before = "[]\n";
    presets.write(before);
    presets.close();
    // Samples, graph and conditions are all switched on, so made-up records are in use while the
    // user's preset file lies in the folder.
    const Result result = snapshot(path("presets.png"), {"TAVREL_SNAPSHOT_PHASE=settings",
                                                         "TAVREL_SNAPSHOT_TAB=presets", "TAVREL_SNAPSHOT_SAMPLES=1",
                                                         "TAVREL_SNAPSHOT_GRAPH=1", "TAVREL_SNAPSHOT_CONDITIONS=1"});
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(presets.open(QIODevice::ReadOnly));
    EXPECT_EQ(presets.readAll(), before);
    // The bytes are unchanged, and no second file, such as a history, may have appeared beside it.
    EXPECT_EQ(QDir(path("config")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"presets.json"});
}

// Not a byte of the configuration: neither the settings that the appearance goes through (also
// when the folder is named by a relative path) nor the user defaults of the launch bookkeeping.
TEST_F(SnapshotRunTest, ARunWritesNothingIntoTheConfigurationFolders)
{
    // Relative to the program's working directory this is the same folder as path("config"), so
    // the checks below look at what the program used.
    m_configDir = QStringLiteral("config");
    QFile settings(path("config/app-config"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The file says light and the switch says dark. The picture must come out dark and the file
    // must still say light, so the switch may not be saved.
    const QByteArray before = "APPEARANCE=light\nHISTORY_LIMIT=10\n";
    settings.write(before);
    settings.close();
    const Result result = snapshot(path("dark.png"), {"TAVREL_SNAPSHOT_APPEARANCE=dark", "TAVREL_SNAPSHOT_CONDITIONS=1",
                                                      "TAVREL_SNAPSHOT_PHASE=finished", "TAVREL_SNAPSHOT_COUNTDOWN=1"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QImage(path("dark.png")).pixelColor(0, 0), ground(Appearance::dark));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), before);
    EXPECT_EQ(QDir(path("config")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"app-config"});
    QStringList written;
    // Looks through the temporary home at every depth, hidden files included. A folder that was
    // never created gives no entries, which passes too.
    for (QDirIterator it(path("home/.config"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        written << it.next();
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
}

// The setup screen with everything shown is taller than the window's usual 640: its picture holds
// all of it, nothing scrolled away.
TEST_F(SnapshotRunTest, TheSetupPictureHoldsTheWholeScreen)
{
    const QString png = path("setup-tall.png");
    // Three switches each add rows to the setup screen, which together push it beyond its usual
    // height.
    const Result result =
        snapshot(png, {"TAVREL_SNAPSHOT_SAMPLES=1", "TAVREL_SNAPSHOT_CONDITIONS=1", "TAVREL_SNAPSHOT_LID=1"});
    EXPECT_EQ(result.exitCode, 0);
    const QRegularExpressionMatch window = QRegularExpression(QStringLiteral("window=600x(\\d+)")).match(result.out);
    // The height is captured from the printed state line, so a missing match has to stop the test
    // before it is read.
    ASSERT_TRUE(window.hasMatch()) << result.out.toStdString();
    const QImage image(png);
    // The program's own window height must be the picture's height, which shows that no part was
    // cut off or left to scrolling.
    EXPECT_EQ(image.height(), window.captured(1).toInt());
    // Asks for more than 700, a clear margin over 640, so that a few stray pixels do not count as
    // the added rows.
    EXPECT_GT(image.height(), 640 + 60) << "the sample presets, the conditions and the lid rows add more";
}

TEST_F(SnapshotRunTest, AnImageThatCannotBeWrittenFails)
{
    // None of these folders exists, so the picture cannot be written there.
    const Result result = snapshot(path("no/such/folder/x.png"), {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("snapshot failed\n"))) << result.out.toStdString();
    // The colon matters: "snapshot failed" does not contain "snapshot: ", so this finds only a
    // line that claims a picture was written.
    EXPECT_FALSE(result.out.contains(QStringLiteral("snapshot: ")));
}

} // namespace
