// The run loop's cost: one ordinary tick, and one fifth tick with its evaluation (lid-closed
// check, display refresh, conditions, idleness, temperature), on a run that uses all of them.
// Everything outside the controller is a fake, so the numbers are the controller's own work plus
// the recorders' interval checks; the real lid check adds one `pmset -g` every fifth second.
//   build/benchmarks/engine_bench
#include "engine/AppModel.h"
#include "model/ConfigStore.h"
#include "model/TestHooks.h"
#include "platform/SystemLog.h"
#include "platform/SystemPrograms.h"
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

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// A busy machine: the idle condition never ends the run.
ActivitySampler::Reader busyCounters()
{
    auto counts = std::make_shared<ActivitySampler::Counts>();
    return [counts] {
        counts->total += 1000;
        counts->busy += 600;
        counts->bytes += 10'000'000;
        return std::optional(*counts);
    };
}

// A timed run with every condition, the lid-closed mode and temperature notices, on fakes.
class RunBench {
public:
    RunBench()
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        TestHooks::setEnvForTesting(Environment{{QStringLiteral("HOME"), m_home.path()}});
        SystemPrograms::setSandboxForTesting(QStringLiteral("/nonexistent/tavrel-bench-sandbox"));
        SystemLog::setSinkForTesting([](const QString&) {});
        m_power.setSnapshot({QStringLiteral("AC Power"), {FakePowerSource::battery(80, 100)}});
        m_screens.setNames({QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")});
        ConfigStore::save(settings());

        AppModel& m = makeModel();
        m.setChoice(QStringLiteral("9"));
        m.setLidGuard(true);
        m_lid.completeStart(AdminResult::ok());
        m.start();
        tick(4); // the next tick is the sixth: four ordinary ones, then a fifth
        waitForTemperature();
    }

    // One second later, the run timer fires; the time the firing took.
    std::chrono::nanoseconds tick()
    {
        m_time = m_time.addSecs(1);
        const auto begin = std::chrono::steady_clock::now();
        m_timers.fireAll();
        return std::chrono::steady_clock::now() - begin;
    }
    void tick(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }
    bool running() const { return m_model->phase() == Phase::running; }

private:
    static Settings settings()
    {
        Settings s;
        s.conditions.untilIdle = true;
        s.conditions.batteryFloor = 20;
        s.conditions.whileOnPower = true;
        s.conditions.whileExternalDisplay = true;
        s.dimWhenIdle = true;
        s.pushEnabled = true;
        s.pushTopic = QStringLiteral("tavrel-bench");
        return s;
    }

    AppModel& makeModel()
    {
        AppModel::Services s;
        s.clock = [this] { return m_time; };
        s.elapsedClock = [this] { return m_time.toMSecsSinceEpoch(); };
        s.timers = &m_timers;
        s.alerts = &m_alerts;
        s.assertionService = &m_assertions;
        s.lock = &m_lock;
        s.lid = &m_lid;
        s.touchID = &m_touchID;
        s.watch = &m_watch;
        s.apps = &m_apps;
        s.processEnded = [](qint32) { return false; };
        s.notices = &m_notices;
        s.thermal = &m_thermal;
        s.samples = &m_samples;
        s.closedLog = &m_closedLog;
        s.dimmer = std::make_unique<FakeDisplayDimmer>(std::make_shared<FakeDisplayDimmer::Counts>());
        s.restoreLeftoverBrightness = [] {};
        s.counters = busyCounters();
        s.run = [](const QString&, const QStringList&) { return CommandResult{0, {}, {}}; };
        s.pid = 4242;
        s.pmsetPath = TestHooks::pmsetPath();
        s.endActionHeld = [] { return false; };
        m_model = std::make_unique<AppModel>(std::move(s));
        return *m_model;
    }

    // The first reading arrives through the event loop; the benchmark's ticks then find it.
    void waitForTemperature()
    {
        for (int i = 0; i < 2000 && !m_thermal.reading().chip; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }

    static InfoWatch::Options infoOptions(PowerSource& power)
    {
        InfoWatch::Options o;
        o.power = &power;
        o.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        o.memory = [] { return MemoryPressure::Reading(); };
        o.disk = [] { return DiskSpace::Reading(); };
        return o;
    }
    static SampleRecorder::Options sampleOptions(std::function<QDateTime()> clock)
    {
        SampleRecorder::Options o;
        o.readAll = [] { return QList<TemperatureValue>(); };
        o.power = [] { return PowerInfo(); };
        o.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        o.clock = std::move(clock);
        return o;
    }

    QTemporaryDir m_home;
    QDateTime m_time = QDateTime(QDate(2024, 5, 10), QTime(12, 0));
    FakePowerSource m_power;
    FakeScreenSource m_screens;
    SystemWatch m_watch{m_power, m_screens, [] { return false; }};
    ThermalWatch m_thermal{
        ThermalWatch::Options{[] {
                                  return QList<TemperatureValue>{{QStringLiteral("k10temp tdie"), 61.5}};
                              },
                              std::nullopt, 1000}};
    InfoWatch m_info{infoOptions(m_power)};
    LidThermalLog m_closedLog{
        LidThermalLog::Options{&m_thermal, &m_info, [this] { return m_time.toMSecsSinceEpoch(); }}};
    SampleRecorder m_samples{sampleOptions([this] { return m_time; })};
    FakeTimerFactory m_timers;
    FakeRunAlerts m_alerts;
    FakePowerAssertionService m_assertions;
    LockFile m_lock{m_home.path() + QStringLiteral("/.config/tavrel/"),
                    static_cast<qint32>(QCoreApplication::applicationPid())};
    FakeLidControl m_lid;
    FakeTouchIDControl m_touchID;
    FakeRunningApps m_apps;
    FakeRunNotices m_notices;
    std::unique_ptr<AppModel> m_model;
};

// Each iteration is five seconds of the run; the reported time is that of one of its four
// ordinary ticks (their mean), or that of its fifth.
void BM_Tick(benchmark::State& state)
{
    RunBench bench;
    for (auto _ : state) {
        std::chrono::nanoseconds ordinary{0};
        for (int i = 0; i < 4; ++i)
            ordinary += bench.tick();
        bench.tick();
        state.SetIterationTime(std::chrono::duration<double>(ordinary).count() / 4);
    }
    if (!bench.running())
        state.SkipWithError("the run ended");
}
BENCHMARK(BM_Tick)->UseManualTime()->Iterations(10000);

void BM_FifthTick(benchmark::State& state)
{
    RunBench bench;
    for (auto _ : state) {
        bench.tick(4);
        state.SetIterationTime(std::chrono::duration<double>(bench.tick()).count());
    }
    if (!bench.running())
        state.SkipWithError("the run ended");
}
BENCHMARK(BM_FifthTick)->UseManualTime()->Iterations(10000);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
