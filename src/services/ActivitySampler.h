#pragma once

#include "platform/BootClock.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// CPU load and network throughput over a sliding window of about 30 seconds, from successive
// readings of the kernel's tick and byte counters. The readings are timed on the elapsed clock: a
// wall clock set between two of them must not give a rate over a made-up interval. Each owner
// keeps its own sampler and uses it on one thread only.
class ActivitySampler {
public:
    // The counters at one moment.
    struct Counts {
        quint64 busy = 0;  // CPU ticks spent working
        quint64 total = 0; // busy plus idle ticks
        quint64 bytes = 0; // received plus sent over every interface but loopback
    };

    struct Reading {
        qint64 atMs = 0; // on the elapsed clock
        quint64 busy = 0;
        quint64 total = 0;
        quint64 bytes = 0;
    };

    struct Result {
        double cpu = 0; // percent
        double net = 0; // bytes per second
    };

    // Logs its own failures and gives nothing then.
    using Reader = std::function<std::optional<Counts>()>;

    static constexpr double window = 30; // seconds

    explicit ActivitySampler(Reader reader = systemCounts);

    // The machine's counters, from the proc file system under procRoot.
    static std::optional<Counts> readCounts(const QString& procRoot);
    static std::optional<Counts> systemCounts();

    void reset() { m_readings.clear(); }
    // Nothing for the first reading of a window, or when a counter went backwards (a wrapped
    // counter or a vanished interface): the window then starts again from this reading.
    // atMs: milliseconds on the elapsed clock.
    std::optional<Result> sample(qint64 atMs = BootClock::msecs());

private:
    std::optional<Result> measure(const Counts& counts, qint64 atMs);

    Reader m_reader;
    QList<Reading> m_readings;
};
