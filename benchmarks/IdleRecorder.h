#pragma once

#include "services/SampleRecorder.h"

#include <QDateTime>
#include <QList>

#include <optional>

// A recorder whose readings are all empty, for benchmarks of the history around it.
inline SampleRecorder::Options idleRecorderOptions()
{
    SampleRecorder::Options options;
    options.readAll = [] { return QList<TemperatureValue>(); };
    options.power = [] { return PowerInfo(); };
    options.counters = [] { return std::optional<ActivitySampler::Counts>(); };
    options.clock = [] { return QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC); };
    return options;
}
