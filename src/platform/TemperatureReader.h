#pragma once

#include "platform/TemperatureSensors.h"

#include <QMutex>

#include <chrono>
#include <functional>

// Reads the temperature sensors again and again without listing their folders each time: it keeps
// the value files that a listing found and reads only those. It lists again as soon as one of them
// can no longer be read, and every relistPeriod, so that a newly attached device's sensor appears.
// Any thread; one read at a time.
class TemperatureReader {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::minutes relistPeriod{3};

    explicit TemperatureReader(QString sysRoot, Clock clock = {});

    // What a fresh listing gives now, but for a sensor added less than relistPeriod ago.
    QList<TemperatureValue> read();

private:
    QList<TemperatureValue> relist();

    const QString m_sysRoot;
    const Clock m_clock;
    QMutex m_mutex;
    QList<TemperatureFile> m_files;
    std::optional<std::chrono::steady_clock::time_point> m_listedAt;
};
