// The snapshot mode's environment switches that hold numbers and paths. The input is an
// environment: "NAME=VALUE" texts separated by NUL bytes. The image paths follow the switch, the
// delays stay in their range, the made-up times are dates or fall back, and the fixed temperatures
// and the last lid-closed stretch hold real numbers and no negative time.
#include "FuzzSupport.h"

#include "model/Snapshot.h"
#include "services/LidThermalLog.h"
#include "services/ThermalWatch.h"
#include "snapshot/SnapshotMode.h"

#include <cmath>

namespace {

bool finiteOrAbsent(const std::optional<double>& value)
{
    return !value || std::isfinite(*value);
}

bool readable(const ThermalReading& reading)
{
    return finiteOrAbsent(reading.chip) && finiteOrAbsent(reading.ssd) && finiteOrAbsent(reading.battery);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const Environment env = FuzzSupport::environmentOf(FuzzSupport::bytes(data, size));
    Snapshot::setEnvForTesting(env);

    const std::optional<QString> path = Snapshot::outputPath();
    FuzzSupport::require(path.has_value() == env.contains(QStringLiteral("TAVREL_SNAPSHOT")), "on with the switch");
    if (path) {
        FuzzSupport::require(*path == env.value(QStringLiteral("TAVREL_SNAPSHOT")), "the image goes where it says");
        (void)Snapshot::menubarPath(*path);
    }
    const int capture = Snapshot::captureDelayMs();
    FuzzSupport::require(capture >= 0 && capture < 3600 * 1000, "the capture waits less than an hour");
    FuzzSupport::require(Snapshot::statusItemDelayMs() == std::max(capture - 300, 500),
                         "the status item waits 0.3 s less, at least 0.5 s");

    const QDateTime now = QDateTime::currentDateTime();
    const Snapshot::RunningTimes times = Snapshot::runningTimes(now);
    FuzzSupport::require(times.start.isValid() && times.end.isValid(), "a made-up run has a start and an end");
    FuzzSupport::require(times.start.secsTo(times.end) == 3600, "the made-up run lasts an hour");
    FuzzSupport::require(!times.idleSince || times.idleSince->isValid(), "an idle time is a date");

    if (const std::optional<ThermalReading> fixed = ThermalWatch::fixedFrom(env))
        FuzzSupport::require(readable(*fixed), "fixed temperatures are numbers");
    const auto closed = env.constFind(QStringLiteral("TAVREL_SNAPSHOT_CLOSED"));
    if (closed != env.constEnd()) {
        const ClosedSummary summary = LidThermalLog::parseSnapshot(*closed);
        FuzzSupport::require(summary.seconds >= 0, "a lid-closed stretch is never negative");
        FuzzSupport::require(readable(summary.max), "its temperatures are numbers");
    }
    return 0;
}
