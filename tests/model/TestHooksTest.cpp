/*
 * Checks which paths and programs the environment may redirect. Each test sets the variables, then
 * compares the resulting folder, pmset program and daemon files with either the real defaults or
 * the redirected ones. Test mode opens the redirections, and a requested self test brings its own
 * folder that goes before the configured one.
 */
#include "model/TestHooks.h"
#include "model/Paths.h"
#include "platform/SystemPrograms.h"
#include "support/TestEnv.h"

class TestHooksTest : public TempHomeTest {};

TEST_F(TestHooksTest, TestModeOpensOnlyForExactlyOne)
{
    // Near misses such as " 1" and "01" keep test mode shut. The folder and the program are set as
    // well, to show that they have no effect without it.
    for (const char* value : {"true", "yes", "", " 1", "01"}) {
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QString::fromLatin1(value)},
                {QStringLiteral("TAVREL_TEST_CONFIG_DIR"), QStringLiteral("/tmp/elsewhere")},
                {QStringLiteral("TAVREL_TEST_PMSET"), QStringLiteral("/tmp/fake-pmset")}});
        EXPECT_FALSE(TestHooks::noAdmin()) << value;
        EXPECT_EQ(Paths::configDir(), home() + QStringLiteral("/.config/tavrel/"));
        EXPECT_EQ(TestHooks::pmsetPath(), SystemPrograms::pmset());
        EXPECT_EQ(TestHooks::coverstayDaemonPath(), QString::fromLatin1(SystemPrograms::coverstayDaemon));
        EXPECT_EQ(TestHooks::coverstayHelperPath(), QString::fromLatin1(SystemPrograms::coverstayHelper));
    }
}

TEST_F(TestHooksTest, TestModeRedirectsFolderProgramAndDaemonFiles)
{
    // The space and the tilde are taken literally, with no shell-like expansion. The folder gets
    // its closing slash, and the lock, release and daemon files all follow it.
    setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
            {QStringLiteral("TAVREL_TEST_CONFIG_DIR"), QStringLiteral("/tmp/with space/~cfg")},
            {QStringLiteral("TAVREL_TEST_PMSET"), QStringLiteral("/tmp/fake-pmset")}});
    EXPECT_TRUE(TestHooks::noAdmin());
    EXPECT_EQ(Paths::configDir(), QStringLiteral("/tmp/with space/~cfg/"));
    EXPECT_EQ(Paths::lockFile(), QStringLiteral("/tmp/with space/~cfg/current"));
    EXPECT_EQ(Paths::lidReleaseFile(), QStringLiteral("/tmp/with space/~cfg/lid-release"));
    EXPECT_EQ(TestHooks::pmsetPath(), QStringLiteral("/tmp/fake-pmset"));
    EXPECT_EQ(TestHooks::coverstayDaemonPath(), QStringLiteral("/tmp/with space/~cfg/coverstay.plist"));
    EXPECT_EQ(TestHooks::coverstayHelperPath(), QStringLiteral("/tmp/with space/~cfg/coverstay-helper"));

    // Test mode alone redirects nothing: without a folder or a program path the usual ones remain.
    setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")},
            {QStringLiteral("TAVREL_TEST_PMSET"), QString()}});
    EXPECT_EQ(TestHooks::pmsetPath(), SystemPrograms::pmset());
    EXPECT_EQ(Paths::configDir(), home() + QStringLiteral("/.config/tavrel/"));
}

TEST_F(TestHooksTest, SelfTestWinsAndImpliesTestMode)
{
    // TAVREL_TEST_NO_ADMIN is left out on purpose, since the self test has to switch test mode on
    // by itself. Its folder lies beside the report, so /tmp/st/report.txt leads to
    // /tmp/st/tavrel-selftest-config/ and /tmp/other is ignored.
    setEnv({{QStringLiteral("TAVREL_SELFTEST"), QStringLiteral("/tmp/st/report.txt")},
            {QStringLiteral("TAVREL_TEST_CONFIG_DIR"), QStringLiteral("/tmp/other")}});
    EXPECT_TRUE(SelfTest::isRequested());
    EXPECT_TRUE(TestHooks::noAdmin());
    EXPECT_EQ(SelfTest::reportPath(), QStringLiteral("/tmp/st/report.txt"));
    EXPECT_EQ(Paths::configDir(), QStringLiteral("/tmp/st/tavrel-selftest-config/"));
    EXPECT_EQ(SelfTest::sensorsFile(), QStringLiteral("/tmp/st/tavrel-selftest-config/sensors"));

    // Without a report path there is no self test, yet its folder still has a path with the usual
    // name.
    setEnv({{QStringLiteral("TAVREL_SELFTEST"), QString()}});
    EXPECT_FALSE(SelfTest::isRequested());
    EXPECT_FALSE(SelfTest::reportPath());
    EXPECT_TRUE(SelfTest::configDir().endsWith(QStringLiteral("/tavrel-selftest-config/")));
}
