#pragma once

#include "FakeNotifications.h"
#include "ViewTest.h"

#include "model/Snapshot.h"
#include "services/Notifier.h"

// Views that read the watches: they are handed the harness's fakes.
class ReadingsTest : public ViewTest {
protected:
    // A temperature watch that always reads `reading`; the lid-closed log follows it.
    void fixTemperatures(const ThermalReading& reading)
    {
        m_closedLog.reset();
        m_thermal = std::make_unique<ThermalWatch>(ThermalWatch::Options{{}, reading, 1000});
        m_closedLog =
            std::make_unique<LidThermalLog>(LidThermalLog::Options{m_thermal.get(), m_info.get(), elapsedClock()});
    }

    // An information watch on the test's power source, memory level and free disk space.
    void fixInfo(std::optional<int> memoryLevel, std::optional<qint64> diskFree)
    {
        InfoWatch::Options info;
        info.power = &m_power;
        info.counters = [] { return std::optional<ActivitySampler::Counts>(); };
        info.memory = [memoryLevel] {
            MemoryPressure::Reading r;
            if (memoryLevel) {
                r.status = MemoryPressure::Reading::Status::ok;
                r.level = *memoryLevel;
            }
            return r;
        };
        info.disk = [diskFree] { return DiskSpace::Reading{diskFree, {}}; };
        m_closedLog.reset();
        m_info = std::make_unique<InfoWatch>(info);
        m_closedLog =
            std::make_unique<LidThermalLog>(LidThermalLog::Options{m_thermal.get(), m_info.get(), elapsedClock()});
    }

    // One finished lid-closed stretch of `seconds` at the watch's reading.
    void closeLidFor(qint64 seconds)
    {
        Settings settings;
        m_closedLog->update(true, true, settings);
        m_time = m_time.addSecs(seconds);
        m_closedLog->update(true, false, settings);
    }

    FakeNotifications m_server;
    Notifier m_notifier{m_server};
};
