#pragma once

#include "model/TestHooks.h"
#include "platform/TemperatureSensors.h"
#include "services/ThermalReading.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <optional>

// The shared temperature watch: while somebody uses it, it reads the sensors every interval seconds
// off the main thread (one read at a time, in order) and publishes the reading when it changed.
// Everything but the reads belongs to the main thread.
class ThermalWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(ThermalReading reading READ reading NOTIFY readingChanged)
public:
    struct Options {
        std::function<QList<TemperatureValue>()> readAll; // the sensors; the machine's when empty
        std::optional<ThermalReading> fixed;              // in force instead of the sensors
        int secondMs = 1000;                              // the length of a second (shorter in tests)
    };

    explicit ThermalWatch(QObject* parent = nullptr);
    explicit ThermalWatch(Options options, QObject* parent = nullptr);
    ~ThermalWatch() override;

    // The system's watch, made by the shell (SystemObjects) with the machine's sensors and the
    // snapshot reading; for the shell and the modes above it.
    static ThermalWatch& shared();
    static void setShared(ThermalWatch* watch); // not owned; nullptr goes back to the system's

    // The fixed reading of TAVREL_SNAPSHOT_TEMP ("chip, ssd, battery"), taken once, in every mode.
    static std::optional<ThermalReading> fixed();
    static std::optional<ThermalReading> fixedFrom(const Environment& env);
    static std::optional<ThermalReading> parseFixed(const QString& value);
    // The reading of the test sensors file, when it gives one. Any thread.
    static std::optional<ThermalReading> testReading();

    ThermalReading reading() const { return m_reading; }

    // Counted use: the first start reads at once and starts the timer, the last stop ends it.
    void start();
    void stop();
    // One extra read now, only while in use.
    void refreshNow();

    double interval() const { return m_interval; }
    void setInterval(double seconds);

    int users() const { return m_users; }
    bool hasTimer() const { return m_timer.isActive(); }

Q_SIGNALS:
    void readingChanged();

private:
    void schedule();
    void refresh();
    void publish(const ThermalReading& reading);

    Options m_options;
    ThermalReading m_reading;
    QTimer m_timer;
    int m_users = 0;
    QThreadPool m_queue;
    double m_interval = 5;
};
