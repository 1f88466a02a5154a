/*
 * Builds the configuration paths by appending a fixed name to configDir, which picks the folder
 * anew on each call.
 */
#include "model/Paths.h"

#include "model/TestHooks.h"

#include <QDir>

namespace {

QString asFolder(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

namespace Paths {

QString configDir()
{
    // The self-test folder wins over the environment variable, and the home folder comes last. It
    // skips asFolder, so it must already end with a slash.
    if (SelfTest::isRequested())
        return SelfTest::configDir();
    if (const auto dir = TestHooks::gated(QStringLiteral("TAVREL_TEST_CONFIG_DIR")))
        return asFolder(*dir);
    return asFolder(QDir::homePath() + QStringLiteral("/.config/tavrel"));
}

QString configFile()
{
    return configDir() + QStringLiteral("config");
}

QString appConfigFile()
{
    return configDir() + QStringLiteral("app-config");
}

QString lockFile()
{
    return configDir() + QStringLiteral("current");
}

QString lidReleaseFile()
{
    return configDir() + QStringLiteral("lid-release");
}

} // namespace Paths
