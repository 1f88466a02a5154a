/*
 * Serves a stored power snapshot in place of a real reading, counts each read, and signals a
 * change when a test replaces it.
 */
#pragma once

#include "platform/PowerSource.h"

// A power source whose picture the test sets; setSnapshot reports a change like the system does.
class FakePowerSource : public PowerSource {
    Q_OBJECT
public:
    using PowerSource::PowerSource;

    PowerSnapshot snapshot() override
    {
        ++m_reads;
        return m_snapshot;
    }
    bool watchesChanges() const override { return m_watches; }

    void setSnapshot(const PowerSnapshot& snapshot)
    {
        // Stored before the signal, so a slot that calls snapshot() gets the new picture.
        m_snapshot = snapshot;
        Q_EMIT changed();
    }
    void setWatchesChanges(bool watches) { m_watches = watches; }
    int reads() const { return m_reads; }

    // Fields other than the type and capacities keep their defaults.
    static PowerSourceInfo battery(qint64 current, qint64 max)
    {
        PowerSourceInfo info;
        info.type = QStringLiteral("InternalBattery");
        info.currentCapacity = current;
        info.maxCapacity = max;
        return info;
    }

private:
    PowerSnapshot m_snapshot;
    bool m_watches = true;
    int m_reads = 0;
};
