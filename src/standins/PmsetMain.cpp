// The sleep-setting stand-in: the command lines of the sleep-setting program that the application
// and its watchdog use, done the Linux way. It honours no test variable of the application.
#include "standins/BusCalls.h"
#include "standins/DisplaySleep.h"
#include "standins/Inhibitor.h"
#include "standins/PmsetCommand.h"
#include "standins/PowerSupplies.h"
#include "standins/SleepSetting.h"
#include "standins/StandinTexts.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>
#include <unistd.h>

namespace {

int print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}

int fail(const QString& why)
{
    std::fputs((QStringLiteral("pmset: ") + why + QLatin1Char('\n')).toUtf8().constData(), stderr);
    return 1;
}

// Turns a step's result into the exit code. When a text function is given, it receives the raw
// error and builds the message; otherwise the error is printed as it is.
int finish(const StepResult& result, QString (*text)(const QString&) = nullptr)
{
    if (result.ok())
        return 0;
    return fail(text ? text(result.error) : result.error);
}

int setSleepDisabled(bool disable)
{
    // The effective user is checked before anything is touched, so a call without root rights ends
    // with a clear message rather than a failed write halfway through.
    if (::geteuid() != 0)
        return fail(StandinTexts::needsRoot());
    // The reload is handed over as a callback because apply must run it after its files have
    // changed, and skips it when there is nothing to undo.
    const auto reload = [] { return BusCalls::reloadLogind(QDBusConnection::systemBus()); };
    return finish(SleepSetting::apply(disable, SleepSetting::Roots::system(), reload));
}

int showSettings()
{
    const std::optional<bool> disabled = SleepSetting::read(SleepSetting::Roots::system());
    // This tests whether the setting could be read at all; a readable "not disabled" goes on to be
    // printed as 0.
    if (!disabled)
        return fail(StandinTexts::stateUnknown());
    return print(SleepSetting::settingsText(*disabled));
}

int showAssertions()
{
    const BusCalls::InhibitorList listed = BusCalls::listInhibitors(QDBusConnection::systemBus());
    // A failed listing has to be reported as an error, since an empty list would read as "nothing
    // keeps the machine awake".
    if (!listed.result.ok())
        return fail(StandinTexts::assertionsFailed(listed.result.error));
    return print(assertionsText(listed.locks, QStringLiteral("/proc")));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument is the program's name, which parse must not see.
    const PmsetCommand command = PmsetCommand::parse(app.arguments().mid(1));
    switch (command.kind) {
    case PmsetCommand::Kind::disableSleep:
        return setSleepDisabled(command.disable);
    case PmsetCommand::Kind::showSettings:
        return showSettings();
    case PmsetCommand::Kind::showBattery:
        return print(PowerSupplies::batteryText(QStringLiteral("/sys")));
    case PmsetCommand::Kind::showAssertions:
        return showAssertions();
    case PmsetCommand::Kind::sleepNow:
        return finish(BusCalls::suspend(QDBusConnection::systemBus()), StandinTexts::suspendFailed);
    case PmsetCommand::Kind::displaySleepNow:
        return finish(DisplaySleep::now(QProcessEnvironment::systemEnvironment(), QDBusConnection::sessionBus()),
                      StandinTexts::displayFailed);
    // Has no return of its own: it leaves the switch and ends in the usage message with exit code
    // 1.
    case PmsetCommand::Kind::invalid:
        break;
    }
    return fail(StandinTexts::pmsetUsage());
}
