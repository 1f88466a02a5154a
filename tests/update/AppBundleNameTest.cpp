/*
 * Checks how an application folder is renamed to the name its bundle declares. fixIfNeeded()
 * either refuses with false, or notes the time, asks the program to quit and leaves the move to a
 * script in another process. That script waits until the lock of this process is free, moves the
 * folder and opens the program again. The tests stand in for the end of the process by releasing
 * the lock, and learn which path was opened from a marker file written by the fake program.
 */
#include "update/AppBundleName.h"

#include "UpdateTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Holds the time of the last attempt in seconds since the epoch, from which the ten minutes are
// counted. It is written when a renaming goes ahead.
const QString attemptKey = QStringLiteral("appBundleName.lastAttempt");
const QString named = QStringLiteral("<key>CFBundleName</key><string>Tavrel</string>");

class AppBundleNameTest : public UpdateDefaultsTest {
protected:
    void TearDown() override
    {
        m_locks->releaseAll();
        // Environment variables belong to the whole test process, so a switch left set would
        // change the tests that follow.
        qunsetenv("APP_BUNDLE_NAME_TEST_ALLOW_ANYWHERE");
        qunsetenv("APP_BUNDLE_NAME_TEST_NO_RELAUNCH");
        UpdateDefaultsTest::TearDown();
    }

    // The renaming with this test's lock, tries and count of requests to quit.
    AppBundleName names()
    {
        // Each call makes a new object, so m_waitTries has to be set before it. The keeper is
        // shared with the fixture, so the lock stays held after this temporary is gone.
        return AppBundleName({m_waitTries, [this] { ++m_terminations; }, m_locks, {}});
    }

    // A bundle whose program only notes the path it was started from.
    QString bundle(const QString& relative, const QString& entries = named)
    {
        const QString path = makeBundle(relative, entries);
        const QString program = path + QStringLiteral("/Contents/MacOS/tavrel");
        // $0 is the path the program was started by, so the marker tells the old folder name from
        // the new one. Lines are appended, and no marker at all means that nothing was opened.
        writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" >> '" + QFile::encodeName(marker()) + "'\n");
        // Without the owner's execute permission the fake program could not be started.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The code under test takes no path and asks AppBundle for it, so the latest call to
        // bundle() decides which folder is examined.
        AppBundle::setPathForTesting(path);
        return path;
    }
    QString marker() const { return home() + QStringLiteral("/opened"); }
    QString applications(const char* name) const
    {
        return home() + QStringLiteral("/Applications/") + QLatin1String(name);
    }
    bool exists(const QString& path) const { return QFileInfo::exists(path); }
    // Waits, because the opening happens in another process. It looks for the full program path,
    // so a start from "Tavrel 2.app" does not count as one from "Tavrel.app".
    bool openedFrom(const QString& bundlePath)
    {
        return TestEnv::waitUntil([&] {
            return readFile(marker()).contains(
                QFile::encodeName(bundlePath + QStringLiteral("/Contents/MacOS/tavrel")));
        });
    }

    // A renaming script for this bundle still runs: its arguments name the bundle's path.
    static bool scriptRunning(const QString& src)
    {
        const QByteArray needle = QFile::encodeName(src);
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& pid : pids) {
            QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            // Entries that are not processes have no cmdline to open, and a process may end during
            // the scan; both are passed over. The arguments are separated by NUL bytes, which does
            // not disturb a search for a path inside one of them.
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle))
                return true;
        }
        return false;
    }
    bool scriptEnded(const QString& src)
    {
        return TestEnv::waitUntil([&] { return !scriptRunning(src); }, 30000);
    }

    // The callback counts in place of quitting, so the test process lives on after a renaming has
    // begun.
    int m_terminations = 0;
    // 300 waits of 0.2 seconds make a minute, longer than scriptEnded() allows. A test that waits
    // for the script's end must release the lock or lower this first.
    int m_waitTries = 300;
    std::shared_ptr<ProcessLock::Keeper> m_locks = std::make_shared<ProcessLock::Keeper>();
};

// Only a CFBundleName that is a string with text in it counts. An empty one, a number or a display
// name alone gives no expected name, and so no renaming.
TEST_F(AppBundleNameTest, ExpectedNameIsTheDeclaredOne)
{
    const struct {
        QString entries;
        std::optional<QString> expected;
    } cases[] = {
        {named, QStringLiteral("Tavrel.app")},
        {QStringLiteral("<key>CFBundleName</key><string></string>"), std::nullopt},
        {QStringLiteral("<key>CFBundleName</key><integer>1</integer>"), std::nullopt},
        {QStringLiteral("<key>CFBundleDisplayName</key><string>OVタヴレル</string>"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries.toStdString());
        bundle(QStringLiteral("Applications/Tavrel 2.app"), c.entries);
        EXPECT_EQ(AppBundleName::expectedFileName(), c.expected);
    }
    AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
    EXPECT_EQ(AppBundleName::expectedFileName(), QStringLiteral("Tavrel.app"));
    EXPECT_FALSE(names().fixIfNeeded()); // the build's folder keeps its name
}

TEST_F(AppBundleNameTest, RefusalsKeepTheNameAndTheLaunchGoesOn)
{
    // Each case breaks one condition. "Library/Applications" shows that a parent folder called
    // Applications is not enough, while the one directly under the home folder is accepted in the
    // tests below.
    const struct {
        const char* name;
        const char* relative;
        QString entries;
    } cases[] = {
        {"already right", "Applications/Tavrel.app", named},
        {"no app folder", "Applications/Tavrel 2", named},
        {"not an Applications folder", "Downloads/Tavrel 2.app", named},
        {"a folder named like it", "Library/Applications/Tavrel 2.app", named},
        {"no declared name", "Applications/Tavrel 2.app", QStringLiteral("<key>CFBundleName</key><string></string>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bundle(QString::fromLatin1(c.relative), c.entries);
        EXPECT_FALSE(names().fixIfNeeded());
    }
    EXPECT_EQ(m_terminations, 0);
    // A refusal must not use up the attempt allowed in ten minutes, or a later launch that could
    // rename would be held back.
    EXPECT_FALSE(defaults()->contains(attemptKey));
    EXPECT_TRUE(TestEnv::logLines().isEmpty());
}

TEST_F(AppBundleNameTest, RenamedAfterTheProcessEndsAndOpenedAgain)
{
    const QString src = bundle(QStringLiteral("Applications/Tavrel 2.app"));
    // Taken in whole seconds before the call. The stored time may fall in the same second, hence
    // the comparison with "at least".
    const double before = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    ASSERT_TRUE(names().fixIfNeeded());
    // By now the program has been asked to quit once, but the move waits for the lock to be
    // released below.
    EXPECT_EQ(m_terminations, 1);
    EXPECT_GE(defaults()->value(attemptKey).toDouble(), before);
    EXPECT_TRUE(
        TestEnv::logLines().contains(QStringLiteral("AppBundleName: Tavrel 2.app を Tavrel.app に変えて開き直します")));

    m_locks->releaseAll(); // as the end of the process would
    ASSERT_TRUE(openedFrom(applications("Tavrel.app")));
    EXPECT_FALSE(exists(src));
}

TEST_F(AppBundleNameTest, ATakenNameIsLeftAlone)
{
    bundle(QStringLiteral("Applications/Tavrel 2.app"));
    // An empty folder is enough to make the name taken; what it contains does not matter.
    QDir().mkpath(applications("Tavrel.app"));
    EXPECT_FALSE(names().fixIfNeeded());
    EXPECT_TRUE(TestEnv::logLines().contains(QStringLiteral("AppBundleName: ") + applications("Tavrel.app") +
                                             QStringLiteral(" がすでにあるので、名前を変えません")));
    EXPECT_FALSE(defaults()->contains(attemptKey));
}

TEST_F(AppBundleNameTest, OneAttemptInTenMinutes)
{
    bundle(QStringLiteral("Applications/Tavrel 2.app"));
    const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    // Ten minutes are 600 seconds. 590 lies inside and 610 outside, with ten seconds to spare, so
    // a slow run does not tip the result.
    defaults()->setValue(attemptKey, now - 590);
    EXPECT_FALSE(names().fixIfNeeded());
    EXPECT_TRUE(TestEnv::logLines().contains(
        QStringLiteral("AppBundleName: 10分以内に名前を変えようとしたので、今回は変えません")));
    defaults()->setValue(attemptKey, now - 610);
    qputenv("APP_BUNDLE_NAME_TEST_NO_RELAUNCH", "1");
    EXPECT_TRUE(names().fixIfNeeded());
}

TEST_F(AppBundleNameTest, TestSwitchesMoveAnywhereAndSkipTheReopening)
{
    const QString src = bundle(QStringLiteral("Downloads/Tavrel 2.app"));
    // The value "true" does not turn the switch on, so a folder in Downloads is still refused; "1"
    // does.
    qputenv("APP_BUNDLE_NAME_TEST_ALLOW_ANYWHERE", "true");
    EXPECT_FALSE(names().fixIfNeeded());
    qputenv("APP_BUNDLE_NAME_TEST_ALLOW_ANYWHERE", "1");
    qputenv("APP_BUNDLE_NAME_TEST_NO_RELAUNCH", "1");
    ASSERT_TRUE(names().fixIfNeeded());
    m_locks->releaseAll();
    const QString dest = home() + QStringLiteral("/Downloads/Tavrel.app");
    // Waiting for the script's end gives the missing marker its meaning: the program was not
    // opened, rather than not opened yet.
    ASSERT_TRUE(scriptEnded(src));
    EXPECT_TRUE(exists(dest));
    EXPECT_FALSE(exists(src));
    EXPECT_FALSE(exists(marker()));
}

TEST_F(AppBundleNameTest, AMoveThatFailsOpensTheOldNameAgain)
{
    const QString src = bundle(QStringLiteral("Applications/Tavrel 2.app"));
    ASSERT_TRUE(names().fixIfNeeded());
    // The name was free when fixIfNeeded() looked and is taken before the lock is released, so it
    // is the script that meets the obstacle. It must leave this file untouched and open the
    // program under its old name.
    writeFile(applications("Tavrel.app"), "taken meanwhile");
    m_locks->releaseAll();
    ASSERT_TRUE(openedFrom(src));
    EXPECT_EQ(readFile(applications("Tavrel.app")), "taken meanwhile");
}

TEST_F(AppBundleNameTest, TheScriptGivesUpWhileTheProcessLives)
{
    const QString src = bundle(QStringLiteral("Applications/Tavrel 2.app"));
    // Set before names() is called, as the number is handed over there. The lock stays held, so
    // the script runs out of tries.
    m_waitTries = 2;
    ASSERT_TRUE(names().fixIfNeeded());
    ASSERT_TRUE(scriptEnded(src)); // after two waits of 0.2 seconds
    // Released after the script has ended, so nothing is left to act on it and the old name must
    // remain.
    m_locks->releaseAll();
    EXPECT_TRUE(exists(src));
    EXPECT_FALSE(exists(applications("Tavrel.app")));
    EXPECT_FALSE(exists(marker()));
}

TEST_F(AppBundleNameTest, AFolderThatCannotBeWrittenIsNeverRenamed)
{
    // Permission bits do not stop root, so the refusals expected below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const QString src = bundle(QStringLiteral("Applications/Tavrel 2.app"));
    const QString parent = home() + QStringLiteral("/Applications");
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    // Renaming a folder changes its parent's entries, so a parent without write permission rules
    // it out.
    ASSERT_TRUE(QFile::setPermissions(parent, readOnly));
    EXPECT_FALSE(names().fixIfNeeded());
    // Write access is given back so that the next refusal can come from the bundle folder's own
    // permissions alone.
    ASSERT_TRUE(QFile::setPermissions(parent, readOnly | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(src, readOnly));
    EXPECT_FALSE(names().fixIfNeeded());
    // Restored so that the bundle's contents can be deleted afterwards.
    ASSERT_TRUE(QFile::setPermissions(src, readOnly | QFile::WriteOwner));
    EXPECT_EQ(m_terminations, 0);
}

} // namespace
