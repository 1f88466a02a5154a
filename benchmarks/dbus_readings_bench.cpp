// The cost of one reading through D-Bus (the power picture, the idle time) and of one backlight
// reading, against the fake desktop's mocks:
//   tests/fake-desktop/fake-desktop -- build/benchmarks/dbus_readings_bench
#include "platform/MutterIdleSource.h"
#include "platform/ScreenSaverIdleSource.h"
#include "platform/SysfsBacklight.h"
#include "platform/UPowerPowerSource.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The call blocks until the mock answers, so the battery is in place when the function returns and
// the benchmarks start.
void addBattery()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddDischargingBattery"));
    // QtDBus builds the signature from the C++ types, here two strings, a double and a 64-bit
    // integer: a plain 55 or 5400 would go out as a 32-bit integer. 5400 seconds is 90 minutes.
    call << QStringLiteral("BAT0") << QStringLiteral("Battery") << 55.0 << qint64(5400);
    QDBusConnection::systemBus().call(call);
}

void BM_UPowerSnapshot(benchmark::State& state)
{
    // Made outside the loop, so its construction is not in the reported time; the same holds for
    // the sources below.
    UPowerPowerSource source(QDBusConnection::systemBus());
    for (auto _ : state)
        benchmark::DoNotOptimize(source.snapshot());
}
BENCHMARK(BM_UPowerSnapshot);

void BM_IdleSeconds_Mutter(benchmark::State& state)
{
    MutterIdleSource source(QDBusConnection::sessionBus());
    for (auto _ : state)
        benchmark::DoNotOptimize(source.seconds());
}
BENCHMARK(BM_IdleSeconds_Mutter);

void BM_IdleSeconds_ScreenSaver(benchmark::State& state)
{
    ScreenSaverIdleSource source(QDBusConnection::sessionBus());
    for (auto _ : state)
        benchmark::DoNotOptimize(source.seconds());
}
BENCHMARK(BM_IdleSeconds_ScreenSaver);

void BM_BacklightLevel_Fixture(benchmark::State& state)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("intel_backlight")));
    // Only the first element has to spell out std::pair, the others take its type. 400 of 1000 is
    // 40 percent.
    for (const auto& [name, text] :
         {std::pair{"brightness", "400\n"}, {"max_brightness", "1000\n"}, {"type", "raw\n"}}) {
        // Leaving the loop body closes the file, which flushes its text to disk before the
        // backlight reads it.
        QFile f(root.filePath(QStringLiteral("intel_backlight/") + QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
    SysfsBacklight backlight(root.path(), QDBusConnection::systemBus());
    // Listing the devices is timed too, as it is repeated for each reading.
    for (auto _ : state)
        benchmark::DoNotOptimize(backlight.level(backlight.devices().value(0)));
}
BENCHMARK(BM_BacklightLevel_Fixture);

} // namespace

int main(int argc, char** argv)
{
    // Checked before any D-Bus call, so that addBattery() is not sent to the desktop's real system
    // bus. A variable set to an empty value passes.
    if (!qEnvironmentVariableIsSet("TAVREL_FAKE_DESKTOP")) {
        std::fprintf(stderr, "run inside the fake desktop: tests/fake-desktop/fake-desktop -- %s\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    addBattery();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
