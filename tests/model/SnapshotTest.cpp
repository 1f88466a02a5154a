/*
 * Checks how the environment asks for a snapshot, and how the self test prepares its settings
 * folder. The first test replaces the environment copy directly; the others work in a temporary
 * home and look at the files left behind.
 */
#include "model/Snapshot.h"
#include "model/SelfTestPrepare.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

TEST(Snapshot, RequestedByTheKeyWhateverItsValueAndCopiedOnce)
{
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QString()}});
    EXPECT_TRUE(Snapshot::isRequested());
    // A longer key that merely begins with the snapshot key must not count as a request.
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT_FRONT"), QStringLiteral("1")}});
    EXPECT_FALSE(Snapshot::isRequested());

    Snapshot::setEnvForTesting(std::nullopt);
    // Asks once before the variable is set, so the copy already exists. The later answer must
    // match it, although the process environment has changed by then.
    const bool before = Snapshot::env().contains(QStringLiteral("TAVREL_SNAPSHOT_LATE"));
    qputenv("TAVREL_SNAPSHOT_LATE", "1");
    EXPECT_EQ(Snapshot::env().contains(QStringLiteral("TAVREL_SNAPSHOT_LATE")), before);
    // Later tests in the same process must not inherit the variable.
    qunsetenv("TAVREL_SNAPSHOT_LATE");
}

class SelfTestPrepareTest : public TempHomeTest {};

TEST_F(SelfTestPrepareTest, WritesAFreshFolderWithTheSensorsOnlyWhenRequested)
{
    const QString folder = home() + QStringLiteral("/tavrel-selftest-config/");
    SelfTest::prepareIfRequested();
    EXPECT_FALSE(QFile::exists(folder));

    setEnv({{QStringLiteral("TAVREL_SELFTEST"), home() + QStringLiteral("/report.txt")}});
    // A leftover file shows whether the folder is made anew or just reused.
    writeFile(folder + QStringLiteral("history.json"), "stale");
    SelfTest::prepareIfRequested();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("history.json")));
    EXPECT_EQ(readFile(folder + QStringLiteral("sensors")),
              QByteArray("POWER=ac\nBATTERY=80\nEXTERNAL=1\nLID=open\nCPU=50\nNET=0\n"));
}

TEST_F(SelfTestPrepareTest, AFolderLinkedElsewhereIsReplacedNotEmptied)
{
    // Clearing the folder through the link would delete this file, so the link itself has to go
    // and a real folder take its place.
    const QString elsewhere = home() + QStringLiteral("/precious/");
    writeFile(elsewhere + QStringLiteral("keep"), "data");
    ASSERT_TRUE(QFile::link(elsewhere, home() + QStringLiteral("/tavrel-selftest-config")));

    setEnv({{QStringLiteral("TAVREL_SELFTEST"), home() + QStringLiteral("/report.txt")}});
    SelfTest::prepareIfRequested();
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("keep")), QByteArray("data"));
    EXPECT_FALSE(QFileInfo(home() + QStringLiteral("/tavrel-selftest-config")).isSymLink());
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/tavrel-selftest-config/sensors")));
}
