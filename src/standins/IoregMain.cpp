// The lid-state stand-in: prints the clamshell line the watchdog looks for, nothing without a lid.
#include "standins/BusCalls.h"
#include "standins/LidState.h"
#include "standins/StandinTexts.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

namespace {

// Sources are asked in turn until one gives an answer. The conditions test whether the optional
// holds a value, not the value itself, so an "open" (false) from /proc also ends the search.
std::optional<bool> lidClosed()
{
    if (const auto fromProc = LidState::fromProc(QStringLiteral("/proc")))
        return fromProc;
    if (const auto fromUPower = BusCalls::upowerLidClosed(QDBusConnection::systemBus()))
        return fromUPower;
    return BusCalls::logindLidClosed(QDBusConnection::systemBus());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!LidState::isClamshellQuery(app.arguments().mid(1))) {
        std::fputs((QStringLiteral("ioreg: ") + StandinTexts::ioregUsage() + QLatin1Char('\n')).toUtf8().constData(),
                   stderr);
        return 1;
    }
    // An unknown lid state gives empty text, so nothing is printed and the exit code is still 0.
    std::fputs(LidState::clamshellText(lidClosed()).toUtf8().constData(), stdout);
    return 0;
}
