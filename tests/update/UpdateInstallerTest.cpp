/*
 * Tries out which application folders UpdateInstaller::canReplace() accepts, with folders created
 * below a temporary HOME. The answer depends on the folder's name once links are resolved, on the
 * place it lies in, and on write access to both the folder and its parent. An environment variable
 * lifts the refusal by place, and the fixture removes it after each test.
 */
#include "update/UpdateInstaller.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

class UpdateInstallerTest : public TempHomeTest {
protected:
    void TearDown() override
    {
        qunsetenv("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE");
        TempHomeTest::TearDown();
    }

    QString folder(const QString& relative)
    {
        const QString path = home() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(UpdateInstallerTest, WritableAppFolderCanBeReplaced)
{
    EXPECT_TRUE(UpdateInstaller::canReplace(folder(QStringLiteral("Applications/Tavrel.app"))));
    // This folder exists but lacks the .app ending; the next has the ending but does not exist.
    EXPECT_FALSE(UpdateInstaller::canReplace(folder(QStringLiteral("Applications/Tavrel"))));
    EXPECT_FALSE(UpdateInstaller::canReplace(home() + QStringLiteral("/missing/Tavrel.app")));
}

TEST_F(UpdateInstallerTest, LinksAreResolvedFirst)
{
    const QString real = folder(QStringLiteral("opt/tavrel"));
    const QString link = home() + QStringLiteral("/Tavrel.app");
    ASSERT_TRUE(QFile::link(real, link));
    // The link is called Tavrel.app but leads to a folder without that ending, so the target's
    // name decides. The second half turns this round: a plain link to Real.app is accepted.
    EXPECT_FALSE(UpdateInstaller::canReplace(link));

    const QString app = folder(QStringLiteral("opt/Real.app"));
    const QString plain = home() + QStringLiteral("/tavrel");
    ASSERT_TRUE(QFile::link(app, plain));
    EXPECT_TRUE(UpdateInstaller::canReplace(plain));
}

TEST_F(UpdateInstallerTest, SyncedAndTransientPlacesAreRefusedUnlessAllowed)
{
    const QStringList places{QStringLiteral("Dropbox/Tavrel.app"), QStringLiteral("Library/CloudStorage/x/Tavrel.app"),
                             QStringLiteral("Library/Mobile Documents/Tavrel.app"),
                             QStringLiteral("AppTranslocation/1/Tavrel.app"),
                             QStringLiteral("Volumes/Disk/Tavrel.app")};
    for (const QString& place : places) {
        SCOPED_TRACE(place.toStdString());
        const QString path = folder(place);
        EXPECT_FALSE(UpdateInstaller::canReplace(path));
        // Only the value 1 lifts the refusal; any text such as "true" must not be enough.
        qputenv("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE", "true");
        EXPECT_FALSE(UpdateInstaller::canReplace(path));
        qputenv("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE", "1");
        EXPECT_TRUE(UpdateInstaller::canReplace(path));
        qunsetenv("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE");
    }
}

TEST_F(UpdateInstallerTest, ReadOnlyFolderOrParentIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const QString parent = folder(QStringLiteral("ro"));
    const QString app = folder(QStringLiteral("ro/Tavrel.app"));
    // The execute bit stays, so the folder can still be entered and only writing is taken away.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    const QFile::Permissions full = readOnly | QFile::WriteOwner;

    ASSERT_TRUE(QFile::setPermissions(app, readOnly));
    EXPECT_FALSE(UpdateInstaller::canReplace(app));
    // The application folder is made writable again before its parent is locked, so the next
    // refusal can come from the parent alone. Restoring the parent at the end also lets the
    // temporary HOME be removed.
    ASSERT_TRUE(QFile::setPermissions(app, full));
    ASSERT_TRUE(QFile::setPermissions(parent, readOnly));
    EXPECT_FALSE(UpdateInstaller::canReplace(app));
    ASSERT_TRUE(QFile::setPermissions(parent, full));
    EXPECT_TRUE(UpdateInstaller::canReplace(app));
}

} // namespace
