/*
 * Chooses paths and programs by the variables in one environment copy that TestHooks and SelfTest
 * share, so replacing it changes the answers of both. A requested self-test also switches on the
 * no-admin mode. While that mode is off, gated variables are ignored and the coverstay paths come
 * from SystemPrograms.
 */
#include "model/TestHooks.h"

#include "model/EnvironmentCopy.h"
#include "model/Paths.h"
#include "platform/SystemPrograms.h"

#include <QDir>
#include <QFileInfo>

namespace {

EnvironmentCopy& copy()
{
    static EnvironmentCopy c;
    return c;
}

} // namespace

namespace TestHooks {

const Environment& env()
{
    return copy().get();
}

bool noAdmin()
{
    return env().value(QStringLiteral("TAVREL_TEST_NO_ADMIN")) == QStringLiteral("1") || SelfTest::isRequested();
}

// The mode is checked before the variable, so a stray variable in an ordinary session gives
// nullopt and pmsetPath falls back to the system program.
std::optional<QString> gated(const QString& name)
{
    if (!noAdmin())
        return std::nullopt;
    const QString value = env().value(name);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString pmsetPath()
{
    return gated(QStringLiteral("TAVREL_TEST_PMSET")).value_or(SystemPrograms::pmset());
}

QString coverstayDaemonPath()
{
    if (noAdmin())
        return Paths::configDir() + QStringLiteral("coverstay.plist");
    return QString::fromLatin1(SystemPrograms::coverstayDaemon);
}

QString coverstayHelperPath()
{
    if (noAdmin())
        return Paths::configDir() + QStringLiteral("coverstay-helper");
    return QString::fromLatin1(SystemPrograms::coverstayHelper);
}

QString coverstayHelperSource()
{
    return SystemPrograms::coverstaySource();
}

void setEnvForTesting(std::optional<Environment> environment)
{
    copy().setForTesting(std::move(environment));
}

} // namespace TestHooks

namespace SelfTest {

// The self-test reads the same environment copy: both are taken once at first use.
const Environment& env()
{
    return copy().get();
}

bool isRequested()
{
    return !env().value(QStringLiteral("TAVREL_SELFTEST")).isEmpty();
}

std::optional<QString> reportPath()
{
    const QString value = env().value(QStringLiteral("TAVREL_SELFTEST"));
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString configDir()
{
    // With TAVREL_SELFTEST=/tmp/a/report.txt the result is /tmp/a/tavrel-selftest-config/; without
    // a report the folder lies in the temporary directory. The trailing slash is needed because
    // sensorsFile appends a bare name.
    const QString report = reportPath().value_or(QDir::tempPath() + QStringLiteral("/tavrel-selftest.txt"));
    return QFileInfo(report).absolutePath() + QStringLiteral("/tavrel-selftest-config/");
}

QString sensorsFile()
{
    return configDir() + QStringLiteral("sensors");
}

} // namespace SelfTest
