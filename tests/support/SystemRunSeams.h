#pragma once

#include "engine/AppModel.h"
#include "engine/IdleDimmer.h"
#include "engine/QtTimerFactory.h"
#include "model/Paths.h"
#include "model/TestHooks.h"
#include "platform/Backlight.h"
#include "platform/IdleSource.h"
#include "platform/PowerAssertionService.h"
#include "platform/ProcessInfo.h"
#include "services/LidThermalLog.h"
#include "services/LockFile.h"
#include "services/SampleRecorder.h"
#include "services/SystemWatch.h"
#include "services/ThermalWatch.h"

#include <QCoreApplication>
#include <QDateTime>

#include <memory>

// The system's own objects for a run controller on the fake desktop, named one by one, as the shell
// hands them in. The test gives the rest: the questions, the lid-closed steps, the fingerprint
// setting, the notices and the applications. Kept for as long as the run controller.
class SystemRunSeams {
public:
    // Asked once the temporary HOME is in place: the lock file goes there.
    AppModel::Services services()
    {
        const auto own = static_cast<qint32>(QCoreApplication::applicationPid());
        m_lock = std::make_unique<LockFile>(Paths::configDir(), own);
        AppModel::Services s;
        s.clock = [] { return QDateTime::currentDateTimeUtc(); };
        s.timers = &m_timers;
        s.assertionService = &PowerAssertionService::shared();
        s.lock = m_lock.get();
        s.watch = &SystemWatch::shared();
        s.processEnded = [](qint32 pid) { return ProcessInfo::waitForExit(pid, std::chrono::milliseconds(0)); };
        s.thermal = &ThermalWatch::shared();
        s.samples = &SampleRecorder::shared();
        s.closedLog = &LidThermalLog::shared();
        s.dimmer = std::make_unique<IdleDimmer>(IdleSource::shared(), Backlight::shared());
        s.restoreLeftoverBrightness = [] { IdleDimmer::restoreLeftover(Backlight::shared()); };
        s.counters = &ActivitySampler::systemCounts;
        s.run = [](const QString& path, const QStringList& args) { return runCommand(path, args); };
        s.pid = own;
        s.pmsetPath = TestHooks::pmsetPath();
        s.endActionHeld = &SelfTest::isRequested;
        return s;
    }

    LockFile& lock() { return *m_lock; }

private:
    QtTimerFactory m_timers;
    std::unique_ptr<LockFile> m_lock;
};
