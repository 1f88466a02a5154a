#include "shell/SystemRunServices.h"

#include "engine/IdleDimmer.h"
#include "engine/LidControl.h"
#include "engine/QtTimerFactory.h"
#include "engine/SystemRunNotices.h"
#include "engine/TouchIDControl.h"
#include "model/Paths.h"
#include "model/TestHooks.h"
#include "platform/Backlight.h"
#include "platform/BootClock.h"
#include "platform/IdleSource.h"
#include "platform/PowerAssertionService.h"
#include "platform/ProcessInfo.h"
#include "platform/RunningApps.h"
#include "services/LidThermalLog.h"
#include "services/LockFile.h"
#include "services/Notifier.h"
#include "services/PushSender.h"
#include "services/SampleRecorder.h"
#include "services/SystemWatch.h"
#include "services/ThermalWatch.h"
#include "ui/DialogRunAlerts.h"

#include <QCoreApplication>

namespace {

// Makes `owned` and hands it out.
template <typename T, typename... Args> T* made(std::unique_ptr<T>& owned, Args&&... args)
{
    owned = std::make_unique<T>(std::forward<Args>(args)...);
    return owned.get();
}

qint32 ownPid()
{
    return static_cast<qint32>(QCoreApplication::applicationPid());
}

} // namespace

SystemRunServices::SystemRunServices() = default;

SystemRunServices::~SystemRunServices() = default;

AppModel::Services SystemRunServices::complete(AppModel::Services s)
{
    completeParts(s);
    completeReadings(s);
    return s;
}

// What the run does: its clock and timers, the questions, the assertions, the lock, the lid-closed
// and fingerprint steps, the notices, the dimming and the end action.
void SystemRunServices::completeParts(AppModel::Services& s)
{
    // In UTC: the run's arithmetic then needs no time zone; texts convert for themselves.
    if (!s.clock)
        s.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!s.elapsedClock)
        s.elapsedClock = &BootClock::msecs;
    if (!s.timers)
        s.timers = made(m_timers);
    // The dialogs belong to the UI layer; the shell hands them in.
    if (!s.alerts)
        s.alerts = &DialogRunAlerts::shared();
    if (!s.assertionService)
        s.assertionService = &PowerAssertionService::shared();
    if (!s.lock)
        s.lock = made(m_lock, Paths::configDir(), ownPid());
    if (!s.lid)
        s.lid = &LidControl::system();
    if (!s.touchID)
        s.touchID = &TouchIDControl::system();
    if (!s.notices)
        s.notices = made(m_notices, Notifier::shared(), PushSender::shared());
    if (!s.dimmer)
        s.dimmer = std::make_unique<IdleDimmer>(IdleSource::shared(), Backlight::shared());
    if (!s.restoreLeftoverBrightness)
        s.restoreLeftoverBrightness = [&backlight = Backlight::shared()] { IdleDimmer::restoreLeftover(backlight); };
    if (!s.run)
        s.run = [](const QString& path, const QStringList& args) { return runCommand(path, args); };
    if (s.pmsetPath.isEmpty())
        s.pmsetPath = TestHooks::pmsetPath();
    // The self-test never puts the machine to sleep.
    if (!s.endActionHeld)
        s.endActionHeld = &SelfTest::isRequested;
    if (s.pid == 0)
        s.pid = ownPid();
}

// What the run reads of the machine.
void SystemRunServices::completeReadings(AppModel::Services& s)
{
    if (!s.watch)
        s.watch = &SystemWatch::shared();
    if (!s.apps)
        s.apps = &RunningApps::shared();
    if (!s.processEnded)
        s.processEnded = [](qint32 pid) { return ProcessInfo::waitForExit(pid, std::chrono::milliseconds(0)); };
    if (!s.thermal)
        s.thermal = &ThermalWatch::shared();
    if (!s.samples)
        s.samples = &SampleRecorder::shared();
    if (!s.closedLog)
        s.closedLog = &LidThermalLog::shared();
    if (!s.counters)
        s.counters = &ActivitySampler::systemCounts;
}
