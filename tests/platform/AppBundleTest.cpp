/*
 * Checks the bundle folder's files and how SystemPrograms builds its paths with and without a
 * sandbox.
 */
#include "platform/AppBundle.h"
#include "platform/SystemPrograms.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(AppBundle, BuildTreeFolderHasInfoPlistStringTableAndSandboxedPrograms)
{
    const QString bundle = AppBundle::path();
    EXPECT_TRUE(QFile::exists(bundle + QStringLiteral("/Contents/Info.plist")));
    EXPECT_TRUE(QFile::exists(AppBundle::resourcesPath() + QStringLiteral("/ja.lproj/Localizable.json")));
    EXPECT_TRUE(SystemPrograms::pmset().startsWith(QStringLiteral("/nonexistent/")));
    // An empty sandbox switches to the real paths.
    SystemPrograms::setSandboxForTesting({});
    EXPECT_EQ(SystemPrograms::pmset(), bundle + QStringLiteral("/Contents/MacOS/pmset"));
    EXPECT_EQ(SystemPrograms::sudoPamFile(), QStringLiteral("/etc/pam.d/sudo"));
    // The setting outlives this test, so a sandbox is put back for later ones.
    SystemPrograms::setSandboxForTesting(QStringLiteral("/nonexistent/tavrel-test-sandbox"));
}
