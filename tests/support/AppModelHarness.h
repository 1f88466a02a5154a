#pragma once

#include "engine/AppModel.h"
#include "model/Paths.h"
#include "model/TestHooks.h"
#include "services/InfoWatch.h"
#include "services/LidThermalLog.h"
#include "services/LockFile.h"
#include "services/SampleRecorder.h"
#include "services/SystemWatch.h"
#include "services/ThermalWatch.h"
#include "support/FakePowerAssertionService.h"
#include "support/FakePowerSource.h"
#include "support/FakeRunServices.h"
#include "support/FakeScreenSource.h"
#include "support/TestEnv.h"
#include "views/ScreenServices.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimeZone>

#include <memory>

// A run controller on fakes: a clock the test sets, timers it fires, lid-closed steps and alerts it
// answers, power, screens and applications it chooses. Files go to the temporary HOME.
class AppModelHarness : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_power.setSnapshot(onAdapter(80));
        m_watch = std::make_unique<SystemWatch>(m_power, m_screens, [this] { return m_lidClosed; });
        m_thermal = std::make_unique<ThermalWatch>(
            ThermalWatch::Options{[] { return QList<TemperatureValue>(); }, std::nullopt, 1000});
        InfoWatch::Options info;
        info.power = &m_power;
        info.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        info.memory = [] { return MemoryPressure::Reading(); };
        info.disk = [] { return DiskSpace::Reading(); };
        m_info = std::make_unique<InfoWatch>(info);
        m_closedLog =
            std::make_unique<LidThermalLog>(LidThermalLog::Options{m_thermal.get(), m_info.get(), elapsedClock()});
        SampleRecorder::Options samples;
        samples.readAll = [] { return QList<TemperatureValue>(); };
        samples.power = [] { return PowerInfo(); };
        samples.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        samples.clock = clock();
        m_samples = std::make_unique<SampleRecorder>(samples);
        m_lock =
            std::make_unique<LockFile>(Paths::configDir(), static_cast<qint32>(QCoreApplication::applicationPid()));
    }

    void TearDown() override
    {
        m_model.reset();
        m_lock.reset();
        m_samples.reset();
        m_closedLog.reset();
        m_info.reset();
        m_thermal.reset();
        m_watch.reset();
        TempHomeTest::TearDown();
    }

    std::function<QDateTime()> clock()
    {
        return [this] { return m_time; };
    }

    // The elapsed clock goes with the wall clock, except where the test sets the wall clock.
    std::function<qint64()> elapsedClock()
    {
        return [this] { return m_time.toMSecsSinceEpoch() - m_wallClockSetMs; };
    }
    // The wall clock set by `seconds`, as the user or a time server would; no time passes.
    void setWallClock(qint64 seconds)
    {
        m_time = m_time.addSecs(seconds);
        m_wallClockSetMs += seconds * 1000;
    }

    AppModel::Services services()
    {
        AppModel::Services s;
        s.clock = clock();
        s.elapsedClock = elapsedClock();
        s.timers = &m_timers;
        s.alerts = &m_alerts;
        s.assertionService = &m_assertions;
        s.lock = m_lock.get();
        s.lid = &m_lid;
        s.touchID = &m_touchID;
        s.watch = m_watch.get();
        s.apps = &m_apps;
        s.processEnded = [this](qint32 pid) { return m_ended.contains(pid); };
        s.notices = &m_notices;
        s.thermal = m_thermal.get();
        s.samples = m_samples.get();
        s.closedLog = m_closedLog.get();
        s.dimmer = std::make_unique<FakeDisplayDimmer>(m_dimmerCounts);
        s.restoreLeftoverBrightness = [this] { ++m_brightnessRestores; };
        s.counters = [this] { return m_counters ? m_counters() : std::nullopt; };
        s.run = [this](const QString& path, const QStringList& args) {
            m_commands << (QStringList{path} + args);
            return m_commandResult;
        };
        s.pmsetPath = TestHooks::pmsetPath();
        s.endActionHeld = &SelfTest::isRequested; // the shell's own, which a test switches by the environment
        s.pid = lidPid;
        return s;
    }

    // What the main window's screens read: the harness's own objects.
    ScreenServices screens(Notifier& notifier)
    {
        return {*m_watch, notifier, *m_thermal, *m_info, *m_closedLog, *m_samples};
    }

    AppModel& makeModel()
    {
        m_model = std::make_unique<AppModel>(services());
        m_model->setOnTick([this] { ++m_ticks; });
        m_model->setOnPhaseChange([this] { m_phases << m_model->phase(); });
        m_model->setOnFinished([this](bool started) { m_finished << started; });
        return *m_model;
    }
    AppModel& model() { return *m_model; }

    // One second later, the timers fire; `count` times.
    void tick(int count = 1) { m_timers.advance(m_time, count); }
    // Seconds pass until the clock reads `until`, one firing a second.
    void tickUntil(const QDateTime& until)
    {
        while (m_time < until)
            tick();
    }
    void destroyModel() { m_model.reset(); }

    // A local time today's date of the test, at the given clock time.
    static QDateTime at(int hour, int minute, int second = 0, int ms = 0)
    {
        return QDateTime(QDate(2024, 5, 10), QTime(hour, minute, second, ms));
    }

    static PowerSnapshot onAdapter(qint64 percent)
    {
        return {QStringLiteral("AC Power"), {FakePowerSource::battery(percent, 100)}};
    }
    static PowerSnapshot onBattery(qint64 percent)
    {
        return {QStringLiteral("Battery Power"), {FakePowerSource::battery(percent, 100)}};
    }

    static constexpr qint32 lidPid = 4242; // what the lid-closed watchdog is told to follow

    QDateTime m_time = at(12, 0);
    qint64 m_wallClockSetMs = 0; // how far the tests set the wall clock, in all
    FakePowerSource m_power;
    FakeScreenSource m_screens;
    bool m_lidClosed = false;
    std::unique_ptr<SystemWatch> m_watch;
    std::unique_ptr<ThermalWatch> m_thermal;
    std::unique_ptr<InfoWatch> m_info;
    std::unique_ptr<LidThermalLog> m_closedLog;
    std::unique_ptr<SampleRecorder> m_samples;
    std::unique_ptr<LockFile> m_lock; // this process's, in the temporary configuration folder
    FakeTimerFactory m_timers;
    FakeRunAlerts m_alerts;
    FakePowerAssertionService m_assertions;
    FakeLidControl m_lid;
    FakeTouchIDControl m_touchID;
    FakeRunningApps m_apps;
    QSet<qint32> m_ended;
    FakeRunNotices m_notices;
    std::shared_ptr<FakeDisplayDimmer::Counts> m_dimmerCounts = std::make_shared<FakeDisplayDimmer::Counts>();
    int m_brightnessRestores = 0;
    QList<QStringList> m_commands;
    CommandResult m_commandResult{0, {}, {}}; // what every command run answers
    ActivitySampler::Reader m_counters;       // the idle condition's CPU and network counters; none when empty

    int m_ticks = 0;
    QList<Phase> m_phases;
    QList<bool> m_finished;

private:
    std::unique_ptr<AppModel> m_model;
};
