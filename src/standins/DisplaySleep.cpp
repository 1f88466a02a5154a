/*
 * Chooses between two ways of blanking the display by looking at the environment and at whether
 * xset can be run. The X route starts a child process and waits for it; the other is a single call
 * on the session bus.
 */
#include "standins/DisplaySleep.h"

#include "standins/BusCalls.h"

#include <QFileInfo>
#include <QProcess>

namespace {

const QString xset = QStringLiteral("/usr/bin/xset");

bool onX11(const QProcessEnvironment& env)
{
    // WAYLAND_DISPLAY is tested as well because a Wayland session with Xwayland usually sets
    // DISPLAY too.
    return env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() && !env.value(QStringLiteral("DISPLAY")).isEmpty() &&
           QFileInfo(xset).isExecutable();
}

StepResult forceDpmsOff()
{
    QProcess process;
    process.start(xset, {QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")});
    // False means either that xset did not start or that it ran longer than 10 seconds.
    if (!process.waitForFinished(10000))
        return StepResult::failed(process.errorString());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return StepResult::failed(QString::fromUtf8(process.readAllStandardError()).trimmed());
    return StepResult::done();
}

} // namespace

namespace DisplaySleep {

StepResult now(const QProcessEnvironment& env, const QDBusConnection& session)
{
    if (onX11(env))
        return forceDpmsOff();
    return BusCalls::activateScreenSaver(session);
}

} // namespace DisplaySleep
