#pragma once

#include "model/ConfigStore.h"
#include "platform/DiskSpace.h"
#include "platform/MemoryPressure.h"
#include "services/ActivitySampler.h"
#include "services/MemoryLevel.h"
#include "services/PowerInfo.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class PowerSource;

// The machine's general state for the information rows: power and battery, CPU and network,
// memory pressure and free disk space. Reads on the main thread every interval seconds while
// somebody uses it and it is not suspended; a test sensors file stands in for power, memory and disk.
class InfoWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(PowerInfo power READ power NOTIFY powerChanged)
    Q_PROPERTY(std::optional<double> cpu READ cpu NOTIFY cpuChanged)
    Q_PROPERTY(std::optional<double> net READ net NOTIFY netChanged)
    Q_PROPERTY(std::optional<MemoryLevel> memory READ memory NOTIFY memoryChanged)
    Q_PROPERTY(std::optional<qint64> diskFree READ diskFree NOTIFY diskFreeChanged)
public:
    // The sources: the power source is always given; an empty other one means the machine's own.
    struct Options {
        PowerSource* power = nullptr;
        ActivitySampler::Reader counters;
        std::function<MemoryPressure::Reading()> memory;
        std::function<DiskSpace::Reading()> disk;
        int secondMs = 1000; // the length of a second (shorter in tests)
    };

    static constexpr double earlyRead = 5; // seconds after a (re)start, for long intervals

    explicit InfoWatch(Options options, QObject* parent = nullptr);

    // The system's watch, made by the shell (SystemObjects); for the shell and the modes above it.
    static InfoWatch& shared();
    static void setShared(InfoWatch* watch); // not owned; nullptr goes back to the system's

    // The test power values when a test sensors file is in force, else the source's. Keeps no
    // state; any thread.
    static PowerInfo currentPower(PowerSource& source);
    static PowerInfo readPower(PowerSource& source);
    static PowerInfo fakePower(const ConfigStore::KeyValues& values);

    PowerInfo power() const { return m_power; }
    std::optional<double> cpu() const { return m_cpu; }
    std::optional<double> net() const { return m_net; }
    std::optional<MemoryLevel> memory() const { return m_memory; }
    std::optional<qint64> diskFree() const { return m_diskFree; }

    // Counted use by the views.
    void start();
    void stop();

    double interval() const { return m_interval; }
    void setInterval(double seconds);
    bool suspended() const { return m_suspended; }
    void setSuspended(bool suspended);

    int users() const { return m_users; }
    bool hasTimer() const { return m_timer.isActive(); }

Q_SIGNALS:
    void powerChanged();
    void cpuChanged();
    void netChanged();
    void memoryChanged();
    void diskFreeChanged();

private:
    void refresh();
    void schedule();
    void resume();
    std::optional<MemoryLevel> readMemory(const std::optional<ConfigStore::KeyValues>& values);
    std::optional<qint64> readDiskFree(const std::optional<ConfigStore::KeyValues>& values);
    int msFor(double seconds) const;

    Options m_options;
    PowerInfo m_power;
    std::optional<double> m_cpu;
    std::optional<double> m_net;
    std::optional<MemoryLevel> m_memory;
    std::optional<qint64> m_diskFree;
    ActivitySampler m_sampler;
    QTimer m_timer;
    int m_users = 0;
    double m_interval = 5;
    bool m_suspended = false;
};
