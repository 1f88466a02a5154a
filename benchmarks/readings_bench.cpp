// The cost of one reading of each watch on this machine, and of the same readings on the fixture
// trees (which shows the parsing apart from the kernel's work).
#include "platform/LidSensor.h"
#include "platform/PowerSource.h"
#include "platform/ScreenSource.h"
#include "platform/SysfsPowerSource.h"
#include "services/ActivitySampler.h"
#include "services/InfoWatch.h"
#include "services/SystemWatch.h"
#include "services/ThermalSensors.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

const QString laptop = QStringLiteral(TAVREL_TEST_DATA "/readings/laptop");

// One reading a second of simulated time, so the window keeps its usual 30 readings.
void activitySample(benchmark::State& state, ActivitySampler::Reader reader)
{
    ActivitySampler sampler(std::move(reader));
    qint64 atMs = 0;
    for (auto _ : state) {
        atMs += 1000;
        benchmark::DoNotOptimize(sampler.sample(atMs));
    }
}

void BM_ActivitySampler_Machine(benchmark::State& state)
{
    activitySample(state, ActivitySampler::systemCounts);
}
BENCHMARK(BM_ActivitySampler_Machine);

void BM_ActivitySampler_Fixture(benchmark::State& state)
{
    activitySample(state, [] { return ActivitySampler::readCounts(laptop + QStringLiteral("/proc")); });
}
BENCHMARK(BM_ActivitySampler_Fixture);

void BM_ThermalRead_Machine(benchmark::State& state)
{
    const auto read = ThermalSensors::machineReader();
    for (auto _ : state)
        benchmark::DoNotOptimize(ThermalSensors::summarize(read()));
}
BENCHMARK(BM_ThermalRead_Machine);

void BM_ThermalRead_MachineListed(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThermalSensors::summarize(ThermalSensors::readAll(QStringLiteral("/sys"))));
}
BENCHMARK(BM_ThermalRead_MachineListed);

void BM_ThermalRead_Fixture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ThermalSensors::summarize(ThermalSensors::readAll(laptop + QStringLiteral("/sys"))));
}
BENCHMARK(BM_ThermalRead_Fixture);

// The machine's lid, as the shell reads it.
bool lidClosed()
{
    return LidSensor::shared().closed().value_or(false);
}

void BM_SystemWatch_RefreshPower(benchmark::State& state)
{
    SysfsPowerSource power;
    SystemWatch watch(power, ScreenSource::shared(), lidClosed);
    for (auto _ : state)
        watch.refreshPower();
}
BENCHMARK(BM_SystemWatch_RefreshPower);

void BM_SystemWatch_RefreshDisplays(benchmark::State& state)
{
    SysfsPowerSource power;
    SystemWatch watch(power, ScreenSource::shared(), lidClosed);
    for (auto _ : state)
        watch.refreshDisplays();
}
BENCHMARK(BM_SystemWatch_RefreshDisplays);

// A start reads at once (power, CPU and network, memory, disk); the stop ends the timer again.
void BM_InfoWatch_Read(benchmark::State& state)
{
    InfoWatch::Options options;
    options.power = &PowerSource::shared();
    InfoWatch watch(options);
    for (auto _ : state) {
        watch.start();
        watch.stop();
    }
}
BENCHMARK(BM_InfoWatch_Read);

void BM_PowerSnapshot_Fixture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SysfsPowerSource::read(laptop + QStringLiteral("/sys")));
}
BENCHMARK(BM_PowerSnapshot_Fixture);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
