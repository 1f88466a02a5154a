#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One power source as the readings see it: the internal battery's type is "InternalBattery".
struct PowerSourceInfo {
    QString type;
    std::optional<qint64> currentCapacity; // percent points of charge (or any unit shared with max)
    std::optional<qint64> maxCapacity;
    std::optional<bool> isCharging;
    std::optional<qint64> timeToEmpty; // minutes; -1 while still estimating
    std::optional<qint64> timeToFull;  // minutes; -1 while still estimating
};

// The whole power picture at one moment.
struct PowerSnapshot {
    QString providingType; // "Battery Power", "AC Power", or empty when unknown
    QList<PowerSourceInfo> sources;
};

// The machine's power sources, with a signal whenever they change. Production wires the UPower
// implementation (sysfs when UPower is absent) once; tests give a fake.
class PowerSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PowerSource() override = default;

    virtual PowerSnapshot snapshot() = 0;
    // False when change notifications cannot be had (the caller logs it and goes on).
    virtual bool watchesChanges() const { return true; }

    static PowerSource& shared();
    static void setShared(PowerSource* source); // not owned; nullptr goes back to the default

Q_SIGNALS:
    void changed();
};
