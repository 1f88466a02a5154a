// The whole lid road in the test mode: the launcher and the watchdog run for real with the user's own
// rights, against a fake pmset and a fake ioreg that keep their state in a temporary folder. The
// configuration folder, the tools and the application folder all have names with spaces, quotes,
// "$", "&" and a backquote, so every script is shown to carry them intact. Every watchdog a test
// starts is gone when it ends.
#include "services/LidGuard.h"
#include "model/Paths.h"
#include "model/StringTable.h"
#include "platform/AppBundle.h"
#include "services/CommandRunner.h"
#include "services/LidGuardScripts.h"
#include "services/TouchIDSudo.h"
#include "support/FakeFingerprintSensor.h"
#include "support/FakeLidSensor.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

// Readable failures: gtest finds these by argument-dependent lookup.
[[maybe_unused]] static void PrintTo(const AdminResult& result, std::ostream* os)
{
    *os << static_cast<int>(result.kind) << " \"" << result.text.toStdString() << '"';
}

namespace {

// The waits end as soon as their condition holds, so only a failing test takes this long.
constexpr int generousMs = 30000;

QString dataFile(const char* name)
{
    return QStringLiteral(TAVREL_TEST_DATA "/lidguard/") + QLatin1String(name);
}

// Waits for the completion of one of LidGuard's background operations.
template <typename Result, typename Operation> std::optional<Result> completed(Operation operation)
{
    // Shared with the callback, so a result that comes after the wait has given up is still
    // written to live memory.
    auto result = std::make_shared<std::optional<Result>>();
    operation([result](Result r) { *result = r; });
    // Waiting this way keeps the event loop running, so a completion posted to this thread can
    // arrive. After a timeout the returned optional is empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 60000));
    return *result;
}

// Processes whose command line holds `token`: the watchdog carries the release marker's path.
QList<qint64> processesMentioning(const QByteArray& token)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // /proc also holds folders that are not processes, and a process may end between the
        // listing and the open. Both are passed over without an error.
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (number && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(token))
            found << pid;
    }
    return found;
}

// Gives -1 when the process has gone by the time it is looked at.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name stands in brackets and may hold spaces or brackets itself, so the fields
    // are counted from the last one. From "7 (a b) S 1 7" this leaves "S 1 7": the state, then the
    // parent, 1.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

// systemd's quoting of one ExecStart word, written independently of the watchdog's.
QString unitQuoted(QString word)
{
    // Backslashes come first; done later, this step would double the ones put before the quotes.
    // systemd expands % and $ in the line, so each is written twice to stand for itself.
    word.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    word.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    word.replace(QStringLiteral("%"), QStringLiteral("%%"));
    word.replace(QStringLiteral("$"), QStringLiteral("$$"));
    return QLatin1Char('"') + word + QLatin1Char('"');
}

// The parts of the boot-time property list that the tests compare. It counts as not well formed
// until it has been read to the end.
struct PropertyList {
    bool wellFormed = false;
    QString label;
    QStringList programArguments;
};

PropertyList readPropertyList(const QByteArray& xml)
{
    PropertyList list;
    QXmlStreamReader reader(xml);
    // A property list puts a value after its key, side by side, so the last key seen tells what a
    // string belongs to. The strings in the array under ProgramArguments have no key between them
    // and are all gathered, in order.
    QString lastKey;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        if (name == QStringLiteral("key")) {
            lastKey = reader.readElementText();
        } else if (name == QStringLiteral("string")) {
            const QString text = reader.readElementText();
            if (lastKey == QStringLiteral("Label"))
                list.label = text;
            else if (lastKey == QStringLiteral("ProgramArguments"))
                list.programArguments << text;
        }
    }
    // The loop ends at the first error just as it does at the end of the document; only this call
    // tells the two apart.
    list.wellFormed = !reader.hasError();
    return list;
}

// Every test has its own work folder with three parts: the configuration folder, the tools folder
// with the fake pmset and the files that steer it, and the application with the fake ioreg.
// m_watched is a long-running process in the application's place, and the watchdog lives no longer
// than it does. A test changes the fakes' files while the watchdog runs and then looks at the log,
// the setting and the files left behind.
class LidGuardTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(m_work.isValid());
        // With an empty table there is no translation in the way, and the messages can be compared
        // with the Japanese texts.
        StringTable::setForTesting(QHash<QString, QString>{});
        m_config = m_work.filePath(QStringLiteral("conf 'q' \"dq\" $HOME & `x`/"));
        m_tools = m_work.filePath(QStringLiteral("tools $T 'p'/"));
        m_bundle = m_work.filePath(QStringLiteral("app & 'b'/Tavrel.app"));
        ASSERT_TRUE(QDir().mkpath(m_tools));
        ASSERT_TRUE(QDir().mkpath(bundleBin()));
        ASSERT_TRUE(QFile::copy(dataFile("fake-pmset"), pmset()));
        ASSERT_TRUE(QFile::copy(dataFile("fake-ioreg"), bundleBin() + QStringLiteral("ioreg")));
        // A helper that does nothing is enough, because the tests compare the copy's content and
        // never need its effect.
        writeFile(bundleBin() + QStringLiteral("coverstay"), "#!/bin/sh\nexit 0\n");
        AppBundle::setPathForTesting(m_bundle);
        setState(false);
        setBattery("AC Power", 80);
        useTestMode(pmset());

        // The watchdog recognises the application by "tavrel" in the command line.
        const QString app = m_work.filePath(QStringLiteral("tavrel-app"));
        // A link to sleep under a name with "tavrel" in it, so the command line of a harmless
        // process carries the word.
        ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sleep"), app));
        m_watched.start(app, {QStringLiteral("600")});
        ASSERT_TRUE(m_watched.waitForStarted());
    }

    void TearDown() override
    {
        // The watchdogs go before m_watched does. The other way round, the end of m_watched would
        // set a remaining watchdog to work on its files while the test is being cleared away.
        for (const qint64 pid : watchdogs())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(QTest::qWaitFor([this] { return watchdogs().isEmpty(); }, generousMs));
        m_watched.kill();
        m_watched.waitForFinished();
        // The path holds for the whole test program, so the tests after this one need the usual
        // one back.
        AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
        TempHomeTest::TearDown();
    }

    void useTestMode(const QString& pmsetPath)
    {
        Environment env{{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
                        {QStringLiteral("TAVREL_TEST_CONFIG_DIR"), m_config}};
        // An empty path leaves the variable out altogether, which is how a test gets the test mode
        // without a fake pmset.
        if (!pmsetPath.isEmpty())
            env.insert(QStringLiteral("TAVREL_TEST_PMSET"), pmsetPath);
        setEnv(env);
    }

    QString bundleBin() const { return m_bundle + QStringLiteral("/Contents/MacOS/"); }
    QString pmset() const { return m_tools + QStringLiteral("pmset"); }
    QString tool(const char* name) const { return m_tools + QLatin1String(name); }
    // In the test mode the boot-time files are written into the configuration folder. The unit has
    // two places: the file itself, and the link in the target's "wants" folder that makes systemd
    // start it at boot.
    QString daemon() const { return m_config + QStringLiteral("coverstay.plist"); }
    QString helper() const { return m_config + QStringLiteral("coverstay-helper"); }
    QString unit() const { return m_config + QStringLiteral("coverstay.service"); }
    QString wants() const { return m_config + QStringLiteral("multi-user.target.wants/coverstay.service"); }
    qint32 watchedPid() const { return static_cast<qint32>(m_watched.processId()); }

    // 1 means that sleep is disabled. The fake pmset changes the same file, so a test can both set
    // the state and see what the watchdog did to it.
    void setState(bool disabled) { writeFile(tool("state"), disabled ? "1\n" : "0\n"); }
    QByteArray state() const { return readFile(tool("state")).trimmed(); }
    void setLid(bool closed)
    {
        // The file's presence alone means that the lid is closed; its content is empty.
        const QString flag = bundleBin() + QStringLiteral("lid-closed");
        closed ? writeFile(flag, {}) : void(QFile::remove(flag));
    }
    void setBattery(const char* source, int percent)
    {
        // In "%2%" the first part is the place for the number and the last sign stays as the
        // percent sign.
        writeFile(tool("batt"),
                  QStringLiteral("Now drawing from '%1'\n -InternalBattery-0 (id=4653155)\t%2%; discharging; "
                                 "1:10 remaining present: true\n")
                      .arg(QLatin1String(source))
                      .arg(percent)
                      .toUtf8());
    }
    // Counts whole lines, so "-g" does not include the "-g batt" lines that the watchdog's loop
    // adds.
    int logged(const QByteArray& line) const
    {
        return static_cast<int>(readFile(tool("pmset.log")).split('\n').count(line));
    }
    // QFileInfo::exists follows a link and says no when the target is missing, so a dangling link
    // has to be asked for separately.
    bool exists(const QString& path) const { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }
    bool leftovers() const { return exists(daemon()) || exists(helper()) || exists(unit()) || exists(wants()); }

    QList<qint64> watchdogs() const
    {
        // The marker's path lies in this test's own temporary folder, so watchdogs of other test
        // runs are not found.
        return processesMentioning(QFile::encodeName(m_config + QStringLiteral("lid-release")));
    }
    // The watchdog itself, not one of its passing subshells.
    qint64 watchdog() const
    {
        // A forked subshell shows the same command line as its shell, so several processes may
        // match. The one whose parent is not in the list is the top one. All are judged by one
        // listing, so a subshell that comes or goes meanwhile does not confuse the search.
        const QList<qint64> all = watchdogs();
        for (const qint64 pid : all) {
            if (!all.contains(parentOf(pid)))
                return pid;
        }
        return -1;
    }
    // Waits until the watchdog has made `passes` more passes of its loop.
    bool morePasses(int passes) const
    {
        // The loop asks for the battery once in each pass, so these log lines count the passes.
        // The target is set from the present count, because earlier passes are in the log too.
        const int target = logged("-g batt") + passes;
        return QTest::qWaitFor([&] { return logged("-g batt") >= target; }, generousMs);
    }

    std::optional<AdminResult> start()
    {
        return completed<AdminResult>([this](auto done) { LidGuard::start(m_touchID, watchedPid(), done); });
    }
    std::optional<bool> release(bool sleepIfClosed = false)
    {
        return completed<bool>([sleepIfClosed](auto done) { LidGuard::release(sleepIfClosed, done); });
    }
    bool endsCleanly() const
    {
        // The state is read after the wait: once the processes and the files are gone, the setting
        // must already be back, with no further grace.
        return QTest::qWaitFor([this] { return watchdogs().isEmpty() && !leftovers(); }, generousMs) && state() == "0";
    }

    // Declared before the process and so destroyed after it; the folder with everything in it is
    // deleted at that point.
    QTemporaryDir m_work;
    // The two sensors stand before m_touchID because it is built from them.
    FakeFingerprintSensor m_fingerprint;
    FakeLidSensor m_lid;
    // The system's target, which in tests is a sandboxed stand-in.
    TouchIDSudo m_touchID{TouchIDSudo::Target::system(), m_fingerprint, m_lid};
    QString m_config;
    QString m_tools;
    QString m_bundle;
    QProcess m_watched;
};

} // namespace

TEST_F(LidGuardTest, StartArmsTheWatchdogAndReleaseEndsIt)
{
    EXPECT_EQ(start(), AdminResult::ok());
    EXPECT_EQ(logged("-a disablesleep 1"), 1);
    EXPECT_EQ(LidGuard::disabledNow(), true);
    EXPECT_NE(watchdog(), -1);

    // The boot-time program, its property list and the unit beside it with the same arguments.
    ASSERT_TRUE(QTest::qWaitFor([this] { return exists(wants()); }, generousMs));
    // The wait above is for the link in the "wants" folder. The checks from here on read the other
    // files without waiting, so they rely on the link being made last.
    EXPECT_EQ(readFile(helper()), readFile(bundleBin() + QStringLiteral("coverstay")));
    const PropertyList plist = readPropertyList(readFile(daemon()));
    EXPECT_TRUE(plist.wellFormed);
    EXPECT_EQ(plist.label, QStringLiteral("jp.hedmarsk.tavrel.sleep-reset"));
    // With the helper in place the helper is the whole command, without arguments.
    EXPECT_EQ(plist.programArguments, QStringList{helper()});
    EXPECT_TRUE(readFile(unit()).contains(
        (QStringLiteral("\nExecStart=") + unitQuoted(helper()) + QLatin1Char('\n')).toUtf8()));
    EXPECT_TRUE(readFile(unit()).contains("\nWantedBy=multi-user.target\n"));
    EXPECT_EQ(QFileInfo(wants()).symLinkTarget(), unit());

    EXPECT_EQ(release(), true);
    EXPECT_TRUE(endsCleanly());
    // The setting is put back exactly once, although both the release and the watchdog take part
    // in the ending.
    EXPECT_EQ(logged("-a disablesleep 0"), 1);
    // A marker left here would end the next watchdog after a single pass.
    EXPECT_FALSE(QFile::exists(Paths::lidReleaseFile()));
    EXPECT_EQ(logged("sleepnow"), 0);
}

TEST_F(LidGuardTest, WithoutTheHelperTheDaemonRunsAShellCommandThatRestores)
{
    // Without this program in the application there is nothing to copy, so the boot-time files
    // have to carry the commands themselves.
    QFile::remove(bundleBin() + QStringLiteral("coverstay"));
    ASSERT_EQ(start(), AdminResult::ok());
    ASSERT_TRUE(QTest::qWaitFor([this] { return exists(wants()); }, generousMs));
    EXPECT_FALSE(exists(helper()));

    const PropertyList plist = readPropertyList(readFile(daemon()));
    EXPECT_TRUE(plist.wellFormed);
    // Three words: the shell, -c and the whole command as one argument.
    ASSERT_EQ(plist.programArguments.size(), 3);
    EXPECT_EQ(plist.programArguments[0], QStringLiteral("/bin/sh"));
    EXPECT_EQ(plist.programArguments[1], QStringLiteral("-c"));
    // The property list gives the command back with its XML escapes undone. The unit must hold the
    // same text in systemd's quoting, so the two formats are checked against each other.
    const QString command = plist.programArguments[2];
    EXPECT_TRUE(readFile(unit()).contains(
        (QStringLiteral("\nExecStart=/bin/sh -c ") + unitQuoted(command) + QLatin1Char('\n')).toUtf8()));

    // What the next boot would run: the setting back and every file of the daemon gone.
    QProcess boot;
    // Run while the watchdog is still alive, in place of a restart. It has to work from its own
    // text alone, since it gets no arguments.
    boot.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    ASSERT_TRUE(boot.waitForFinished());
    EXPECT_EQ(boot.exitCode(), 0) << boot.readAllStandardError().toStdString();
    EXPECT_EQ(state(), "0");
    EXPECT_FALSE(leftovers());

    // The files are already gone, and the watchdog must still end properly when its process does.
    m_watched.kill();
    m_watched.waitForFinished();
    EXPECT_TRUE(endsCleanly());
}

TEST_F(LidGuardTest, AWatchedProcessThatEndsEndsTheWatchdog)
{
    ASSERT_EQ(start(), AdminResult::ok());
    m_watched.kill();
    m_watched.waitForFinished();
    EXPECT_TRUE(endsCleanly());
    // The lid is open and nobody asked for sleep, so the end of the application must not send the
    // machine to sleep.
    EXPECT_EQ(logged("sleepnow"), 0);
}

TEST_F(LidGuardTest, LowBatteryOnBatteryPowerEndsItAndSleepsOnlyWithTheLidClosed)
{
    struct Case {
        const char* source;
        int percent;
        bool lidClosed;
        bool ends;
    };
    // The limit includes 10: at 10 % on battery the watchdog ends, at 11 % it goes on. On AC even
    // 5 % does not end it. The first two rows differ in the lid alone, which decides whether sleep
    // follows.
    const Case cases[] = {
        {"Battery Power", 10, true, true},
        {"Battery Power", 10, false, true},
        {"Battery Power", 11, true, false},
        {"AC Power", 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << ' ' << c.percent << (c.lidClosed ? " closed" : " open"));
        // Each case starts with a new log, so the counts below belong to it alone.
        QFile::remove(tool("pmset.log"));
        // The start happens on AC, so the watchdog is armed before the case's battery state can
        // end it.
        setBattery("AC Power", 80);
        ASSERT_EQ(start(), AdminResult::ok());
        setLid(c.lidClosed);
        setBattery(c.source, c.percent);
        if (c.ends) {
            EXPECT_TRUE(endsCleanly());
            EXPECT_EQ(logged("sleepnow"), c.lidClosed ? 1 : 0);
            continue;
        }
        // A pass may have been under way when the battery file changed, so one more would not
        // prove that the new state was seen; after two it was.
        EXPECT_TRUE(morePasses(2));
        EXPECT_NE(watchdog(), -1);
        EXPECT_EQ(state(), "1");
        EXPECT_EQ(release(), true);
        EXPECT_TRUE(endsCleanly());
        // The lid is closed in these cases, but this release did not ask for sleep, so none may
        // follow.
        EXPECT_EQ(logged("sleepnow"), 0);
    }
}

TEST_F(LidGuardTest, ReleaseCanAskForSleepWithTheLidClosed)
{
    ASSERT_EQ(start(), AdminResult::ok());
    // Closed after the start: the lid is looked at when the release is carried out.
    setLid(true);
    EXPECT_EQ(release(true), true);
    EXPECT_TRUE(endsCleanly());
    // Waited for separately, because the command for sleep may come after the setting is back and
    // the files are gone.
    EXPECT_TRUE(QTest::qWaitFor([this] { return logged("sleepnow") == 1; }, generousMs));
    // Nothing of the request for sleep may stay beside the marker.
    EXPECT_FALSE(QFile::exists(Paths::lidReleaseFile() + QStringLiteral(".sleepnow")));
}

TEST_F(LidGuardTest, TermEndsTheWatchdogCleanlyButHangUpAndInterruptDoNot)
{
    ASSERT_EQ(start(), AdminResult::ok());
    const qint64 pid = watchdog();
    ASSERT_NE(pid, -1);
    ::kill(static_cast<pid_t>(pid), SIGHUP);
    ::kill(static_cast<pid_t>(pid), SIGINT);
    EXPECT_TRUE(morePasses(2));
    // The same process must still be there; a new watchdog in its place would also have kept the
    // passes going.
    EXPECT_EQ(watchdog(), pid);
    EXPECT_EQ(state(), "1");

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(endsCleanly());
    EXPECT_EQ(logged("sleepnow"), 0);
}

TEST_F(LidGuardTest, StartFailsWhenTheSettingDoesNotChange)
{
    // With this file in place the fake pmset leaves the setting as it is. The start therefore has
    // to read the setting back instead of relying on the command having run.
    writeFile(tool("stuck"), {});
    EXPECT_EQ(start(), AdminResult::failed(QStringLiteral("設定が「スリープさせない」に変わりませんでした。")));
}

TEST_F(LidGuardTest, StartFailsWithoutAConfigurationFolder)
{
    // A plain file stands where a parent folder is needed. That stops root as well, which a folder
    // without write permission would not, and the tests may run as root.
    writeFile(m_work.filePath(QStringLiteral("plain")), "x");
    m_config = m_work.filePath(QStringLiteral("plain/config/"));
    useTestMode(pmset());
    const std::optional<AdminResult> result = start();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, AdminResult::Kind::failed);
    // Only the beginning is compared, since the reason after it comes from the system.
    EXPECT_TRUE(result->text.startsWith(QStringLiteral("設定フォルダを用意できませんでした: ")))
        << result->text.toStdString();
    // The folder is prepared before the setting is touched, so this failure leaves nothing to put
    // back.
    EXPECT_EQ(logged("-a disablesleep 1"), 0);
}

// The test mode runs with the user's rights, which in CI are root's: the real stand-in would change
// the machine's sleep setting.
TEST_F(LidGuardTest, TestModeRefusesTheRealStandIn)
{
    useTestMode({});
    const QString refused = QStringLiteral("テストモードでは本物のスリープ設定を変えません");
    EXPECT_EQ(start(), AdminResult::failed(refused));
    EXPECT_EQ(completed<AdminResult>([this](auto done) { LidGuard::restoreLeftover(m_touchID, done); }),
              AdminResult::failed(refused));
    // The refusal comes before any file is written.
    EXPECT_FALSE(exists(daemon()));
}

TEST_F(LidGuardTest, ReleaseWithTheSettingAlreadyOffAnswersAtOnce)
{
    EXPECT_EQ(release(), true);
    // One reading settles it: the setting is off, so there is no watchdog to wait for.
    EXPECT_EQ(logged("-g"), 1);
    // With no watchdog running, nobody would take a marker away again.
    EXPECT_FALSE(QFile::exists(Paths::lidReleaseFile()));
}

TEST_F(LidGuardTest, RestoreLeftoverPutsTheSettingBackAndDeletesTheDaemon)
{
    // The state after a watchdog that was cut off: sleep still disabled, and the boot-time files
    // and the link in place with no process behind them.
    setState(true);
    for (const QString& path : {daemon(), helper(), unit()})
        writeFile(path, "left over");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(wants()).path()));
    ASSERT_TRUE(QFile::link(unit(), wants()));

    EXPECT_EQ(completed<AdminResult>([this](auto done) { LidGuard::restoreLeftover(m_touchID, done); }),
              AdminResult::ok());
    EXPECT_EQ(state(), "0");
    EXPECT_FALSE(leftovers());

    // Second round with a setting that does not move: success has to come from the setting read
    // back, not from the command alone.
    setState(true);
    writeFile(tool("stuck"), {});
    EXPECT_EQ(completed<AdminResult>([this](auto done) { LidGuard::restoreLeftover(m_touchID, done); }),
              AdminResult::failed(QStringLiteral("設定が元に戻りませんでした。")));
}

TEST_F(LidGuardTest, PmsetReadingTakesTheFirstSleepDisabledLine)
{
    struct Case {
        const char* output;
        std::optional<bool> expected;
    };
    // The first line whose first word is SleepDisabled and which has a value decides. Exactly "1"
    // is true and another word is false, while further words on the line are ignored. In the third
    // case the first line says 1 and the later 0 no longer counts. A name without a value gives no
    // answer, and the next line's value is not taken for it.
    const Case cases[] = {
        {"System-wide power settings:\n SleepDisabled\t\t1\n", true},
        {"SleepDisabled   \t 0\n", false},
        {"\n\nSleepDisabled 1 extra\nSleepDisabled 0\n", true},
        {"SleepDisabled yes\n", false},
        {"SleepDisabled\nstandby 1\n", std::nullopt},
        {" hibernatemode 3\n", std::nullopt},
    };
    for (const Case& c : cases) {
        writeFile(tool("g-output"), c.output);
        EXPECT_EQ(LidGuard::pmsetDisabled(), c.expected) << c.output;
    }
    // The fake now fails, although its output file still holds text. With no answer from the
    // registry either, the result is unknown and not "off".
    writeFile(tool("g-status"), "1");
    EXPECT_EQ(LidGuard::disabledNow(), std::nullopt);
    EXPECT_EQ(LidGuard::registryDisabled(), std::nullopt);
}

TEST_F(LidGuardTest, WaitStateWithNoTimeReadsOnce)
{
    // The setting is 0 from SetUp, so the wish for 1 fails. A time of 0 still means one reading,
    // not none, as the next two checks show.
    EXPECT_FALSE(LidGuard::waitState(true, 0));
    EXPECT_EQ(logged("-g"), 1);
    EXPECT_TRUE(LidGuard::waitState(false, 0));
    writeFile(tool("g-status"), "1");
    EXPECT_FALSE(LidGuard::waitState(false, 0)); // unknown is never the wanted state
}

TEST_F(LidGuardTest, TestModeAdministratorStepIsTheUsersShell)
{
    EXPECT_EQ(LidGuard::runAdmin(m_touchID, QStringLiteral("exit 0"), QStringLiteral("prompt")), AdminResult::ok());
    // The shell's error text comes back with its spaces and line break, unlike in
    // AdminPrompt::resultOf, which trims it.
    EXPECT_EQ(LidGuard::runAdmin(m_touchID, QStringLiteral("echo '  why  ' >&2; exit 4"), QStringLiteral("prompt")),
              AdminResult::failed(QStringLiteral("  why  \n")));
}

// Outside the test mode root copies the programs into its own folder and runs only the copies. Run
// here on temporary folders; the copies must be made root's, so this needs root (as in CI).
TEST_F(LidGuardTest, RootRunsOnlyItsOwnCopiesOfThePrograms)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the root-owned copies need root";
    const QString rootDir = m_work.filePath(QStringLiteral("root side/"));
    // For each of the two programs the path of root's copy comes first and the user's file it is
    // made from second; the unit's path follows. The folder's name has a space, so the quoting is
    // tested here too.
    const LidGuardScripts::RootSide side{rootDir + QStringLiteral("pmset"), pmset(), rootDir + QStringLiteral("ioreg"),
                                         bundleBin() + QStringLiteral("ioreg"),
                                         m_config + QStringLiteral("unit.service")};
    ASSERT_TRUE(QDir().mkpath(m_config));
    writeFile(m_config + QStringLiteral("lid-release"), {}); // one pass only
    const auto runWatchdog = [&] {
        QProcess watchdog;
        // After -c the word "sh" is $0. The script's own arguments follow: the watched process,
        // 10, the release marker, the property list, the helper's place and the program it is
        // copied from. Their order must match what the script expects.
        watchdog.start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), LidGuardScripts::watchdog(side), QStringLiteral("sh"),
                        QString::number(watchedPid()), QStringLiteral("10"), m_config + QStringLiteral("lid-release"),
                        daemon(), helper(), bundleBin() + QStringLiteral("coverstay")});
        EXPECT_TRUE(watchdog.waitForFinished(generousMs));
        return watchdog.exitCode();
    };

    EXPECT_EQ(runWatchdog(), 0);
    // The folder is checked along with the copies, because whoever can write to the folder could
    // put another program in a copy's place.
    for (const QString& path : {rootDir, rootDir + QStringLiteral("pmset"), rootDir + QStringLiteral("ioreg")}) {
        const QFileInfo info(path);
        EXPECT_EQ(info.ownerId(), 0u) << path.toStdString();
        EXPECT_EQ(info.permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions())
            << path.toStdString();
    }
    // The copy ran (it logs beside itself), the user's file did not.
    EXPECT_EQ(readFile(rootDir + QStringLiteral("pmset.log")), "-a disablesleep 1\n-a disablesleep 0\n");
    EXPECT_EQ(logged("-a disablesleep 1"), 0);

    // Without a copy nothing runs as root at all.
    QFile::remove(pmset());
    QFile::remove(rootDir + QStringLiteral("pmset.log"));
    // The copy from the first run is still in root's folder, and even that one is not used once
    // its source is gone: the log removed above does not come back.
    EXPECT_NE(runWatchdog(), 0);
    EXPECT_FALSE(QFile::exists(rootDir + QStringLiteral("pmset.log")));
    EXPECT_FALSE(exists(daemon()));
}

TEST_F(LidGuardTest, FingerprintSudoGivesUpAtThePasswordPrompt)
{
    // sudo runs on a pseudo-terminal; a bare root without /dev/pts (a chroot) has none to give.
    const int probe = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0)
        GTEST_SKIP() << "no pseudo-terminals here";
    ::close(probe);

    // The fake lies beside a file called "mode" that picks its behaviour: "accept" lets the
    // command run, the other two do not.
    const QString sudo = m_work.filePath(QStringLiteral("sudo"));
    ASSERT_TRUE(QFile::copy(dataFile("fake-pty-sudo"), sudo));
    const QString ran = m_work.filePath(QStringLiteral("ran & 'it'"));
    // The target's name has spaces, quotes and "&", so the command has to pass through the
    // terminal and a second shell unharmed to create the right file.
    const QString command = QStringLiteral("echo yes > ") + shellQuote(ran);

    writeFile(m_work.filePath(QStringLiteral("mode")), "accept");
    EXPECT_TRUE(LidGuard::sudoViaTouchID(sudo, command));
    EXPECT_EQ(readFile(ran), "yes\n");

    // Removed so that the file, if it appears again, can only come from the next command.
    QFile::remove(ran);
    writeFile(m_work.filePath(QStringLiteral("mode")), "deny");
    EXPECT_FALSE(LidGuard::sudoViaTouchID(sudo, command));
    EXPECT_FALSE(QFile::exists(ran));

    // Closing the terminal at the prompt is what ends sudo, not the 60-second limit.
    writeFile(m_work.filePath(QStringLiteral("mode")), "refuse");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(LidGuard::sudoViaTouchID(sudo, command));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(QFile::exists(ran));
}

TEST_F(LidGuardTest, AWatchedProcessThatIsDeadButNotReapedEndsTheWatchdog)
{
    // A parent that never reaps: its child stays a zombie for as long as the parent lives.
    QProcess parent;
    // The child takes over the application's name through exec without a shell, so the path needs
    // no quoting and the command line holds "tavrel". `$| = 1` sends the child's number out at
    // once; left in the buffer, it would not arrive before the parent's sleep ends.
    parent.start(QStringLiteral("/usr/bin/perl"),
                 {QStringLiteral("-e"),
                  QStringLiteral("$| = 1; my $p = fork // die; if (!$p) { exec {$ARGV[0]} $ARGV[0], '600' } "
                                 "print \"$p\\n\"; sleep 600"),
                  m_work.filePath(QStringLiteral("tavrel-app"))});
    ASSERT_TRUE(parent.waitForReadyRead(generousMs));
    const qint32 child = parent.readLine().trimmed().toInt();
    ASSERT_GT(child, 1);
    ASSERT_EQ(completed<AdminResult>([this, child](auto done) { LidGuard::start(m_touchID, child, done); }),
              AdminResult::ok());
    // A full pass shows that the watchdog took the child for alive, so what ends it later is the
    // kill.
    ASSERT_TRUE(morePasses(1));

    ::kill(child, SIGKILL);
    const auto stateOf = [child] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        // The state is the single letter after the bracketed name.
        return text.mid(text.lastIndexOf(')') + 2, 1);
    };
    // A zombie keeps its number and still accepts signal 0, so a watchdog that only asked whether
    // the process exists would wait for as long as the parent lives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stateOf() == "Z"; }, generousMs));
    EXPECT_TRUE(endsCleanly());
    // Proves that the watchdog ended because of the state and not because the child had meanwhile
    // been reaped.
    EXPECT_EQ(stateOf(), "Z") << "still not reaped";
    parent.kill();
    parent.waitForFinished();
}

TEST_F(LidGuardTest, APathWithALineBreakIsRefusedBeforeAnythingChanges)
{
    // A line break in the unit's path would begin a new line in the files written from it, here a
    // second ExecStart. The programs to run are named directly, without a source to copy from.
    const LidGuardScripts::RootSide side{pmset(), QString(), bundleBin() + QStringLiteral("ioreg"), QString(),
                                         m_config + QStringLiteral("unit\nExecStart=/bin/evil.service")};
    ASSERT_TRUE(QDir().mkpath(m_config));
    // Two rounds with one bad path each: first the unit's, with a proper property list path, then
    // the property list's, with a proper unit path. Each check has to refuse by itself.
    for (const QString& daemonPath : {daemon(), m_config + QStringLiteral("daemon\n.plist")}) {
        LidGuardScripts::RootSide s = side;
        if (daemonPath != daemon())
            s.unit = unit();
        QProcess watchdog;
        watchdog.start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), LidGuardScripts::watchdog(s), QStringLiteral("sh"),
                        QString::number(watchedPid()), QStringLiteral("10"), m_config + QStringLiteral("lid-release"),
                        daemonPath, helper(), bundleBin() + QStringLiteral("coverstay")});
        ASSERT_TRUE(watchdog.waitForFinished(generousMs));
        EXPECT_NE(watchdog.exitCode(), 0);
        EXPECT_EQ(logged("-a disablesleep 1"), 0);
        // The folder is still empty, so the refusal comes before the first file, not after some of
        // them.
        EXPECT_TRUE(QDir(m_config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

// Run with the user's rights where the test runs as a user; with root's (as in CI) the copy must
// end up root's.
TEST_F(LidGuardTest, RootCopiesOnlyARegularFileOfTheUserAndNeverFollowsALink)
{
    const QString rootDir = m_work.filePath(QStringLiteral("root side/"));
    const QString target = rootDir + QStringLiteral("pmset");
    // Runs the copy command by itself and gives its exit status, so the cases can check the
    // refusal and the files separately.
    const auto copy = [&](const QString& source) {
        return runCommand(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), LidGuardScripts::rootCopyCommand(source, target)})
            .status;
    };
    const QString secret = m_work.filePath(QStringLiteral("secret"));
    writeFile(secret, "not for everyone\n");
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    const QString link = m_work.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(secret, link));

    // The link leads to a file that this user, and root, can read, so the copy must fail because
    // of the link and not for lack of permission.
    EXPECT_NE(copy(link), 0);
    EXPECT_FALSE(QFileInfo::exists(target)) << "a link is never followed";

    // A link in the target's place is replaced, not written through.
    ASSERT_TRUE(QDir().mkpath(rootDir));
    // Written through, this link would overwrite the secret; the checks below look at both ends of
    // it.
    ASSERT_TRUE(QFile::link(secret, target));
    EXPECT_EQ(copy(pmset()), 0);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(readFile(target), readFile(pmset()));
    EXPECT_EQ(readFile(secret), "not for everyone\n");
    const QFileInfo info(target);
    // Qt keeps each group of rights in one hexadecimal digit, so 0x0755 reads like the usual octal
    // number. The mask leaves out the owner's digit and keeps those of the current user, the group
    // and the others.
    EXPECT_EQ(info.permissions() & 0x0777, QFile::Permissions(0x0755)) << "rwxr-xr-x, nothing more";
    EXPECT_EQ(info.ownerId(), ::geteuid());
    // The copy is prepared under a temporary name beside the target, and that name must be gone
    // afterwards.
    EXPECT_TRUE(QDir(rootDir).entryList({QStringLiteral("pmset.*")}, QDir::Files).isEmpty()) << "no temporary left";

    if (::geteuid() == 0) { // only root can give a file to someone else
        const QString foreign = m_work.filePath(QStringLiteral("foreign"));
        writeFile(foreign, "#!/bin/sh\n");
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        // Without this the file from the earlier copy would still be there and the check below
        // could not tell a refusal from a copy.
        QFile::remove(target);
        EXPECT_NE(copy(foreign), 0);
        EXPECT_FALSE(QFileInfo::exists(target)) << "a file of another user is refused";
    }
}

// The boot-time files are written whole and renamed into place: a link standing where one of them
// goes is replaced, and nothing appears or changes where it leads (a missing file, a file, a folder).
TEST_F(LidGuardTest, LinksWhereTheBootTimeFilesGoAreReplacedNotFollowed)
{
    // Everything the links lead to lies in this one folder, so a single listing at the end shows
    // whether anything was written through them.
    const QString elsewhere = m_work.filePath(QStringLiteral("elsewhere/"));
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("folder")));
    writeFile(elsewhere + QStringLiteral("file"), "outside\n");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(wants()).absolutePath()));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("missing"), daemon()));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("file"), unit()));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("folder"), wants()));
    // Links to folders are the harder case: a plain mv onto one moves the file into the folder
    // instead of replacing the link.
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("folder"), helper()));

    ASSERT_EQ(start(), AdminResult::ok());
    // The link was there before the start, so waiting for it to exist would end at once. The wait
    // is for its target to become the unit.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFileInfo(wants()).symLinkTarget() == unit(); }, generousMs));
    for (const QString& path : {daemon(), unit(), helper()})
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) << path.toStdString();
    EXPECT_TRUE(readPropertyList(readFile(daemon())).wellFormed);
    EXPECT_TRUE(readFile(unit()).contains("\nWantedBy=multi-user.target\n"));
    EXPECT_EQ(readFile(helper()), readFile(bundleBin() + QStringLiteral("coverstay")));
    // "missing" is not in the list: writing through the dangling link would have created it.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("file"), QStringLiteral("folder")}));
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("file")), "outside\n");
    EXPECT_TRUE(QDir(elsewhere + QStringLiteral("folder")).isEmpty());

    // The replaced files must also be taken away as usual at the end.
    EXPECT_EQ(release(), true);
    EXPECT_TRUE(endsCleanly());
}
