#pragma once

#include "model/ClockReading.h"
#include "model/TestHooks.h"
#include "platform/TemperatureSensors.h"
#include "services/ActivitySampler.h"
#include "services/PowerInfo.h"
#include "services/Sample.h"
#include "services/SampleSaver.h"
#include "services/SerialQueue.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

struct Settings;

// The shared recorder of the run in progress: the run engine's tick decides when a sample is due,
// the sample is read off the main thread ("tavrel.samples", one read at a time), appended, the
// series capped and the run's file rewritten on the same queue. Everything but the reads and the
// writes belongs to the main thread.
class SampleRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Sample> samples READ samples NOTIFY samplesChanged)
public:
    // The sources of a sample: the power is always given; an empty other one means the machine's
    // own. All are called on the queue.
    struct Options {
        std::function<QList<TemperatureValue>()> readAll; // the sensors, when no test reading is in force
        std::function<PowerInfo()> power;
        ActivitySampler::Reader counters;
        std::function<QDateTime()> clock; // the current time, on either thread
        // Milliseconds that setting the wall clock never moves, on either thread; the time since
        // boot when none is given.
        std::function<qint64()> elapsedClock;
        SampleSaver::Write write; // the run's file
    };

    static constexpr qsizetype maxPoints = 3000; // the thinning threshold

    explicit SampleRecorder(Options options, QObject* parent = nullptr);
    ~SampleRecorder() override;

    // The system's recorder, made by the shell (SystemObjects); for the shell and the modes above it.
    static SampleRecorder& shared();
    static void setShared(SampleRecorder* recorder); // not owned; nullptr goes back to the system's

    QList<Sample> samples() const { return m_samples; }
    std::optional<QUuid> runID() const { return m_runID; }
    bool isReading() const { return m_reading; }

    void begin(const QUuid& id);
    // The sampling interval goes by the elapsed clock. A sample's time is the wall clock's, but
    // never before the last sample's time plus the time that really passed since: a clock set
    // back keeps the series in order.
    void tick(const ClockReading& now, bool closed, const Settings& settings);
    // Saves the series behind any write still out and returns once it is written.
    void end();

    // Appends a sample; from maxPoints samples on, the older half first loses every second sample.
    static void append(QList<Sample>& samples, const Sample& sample);
    // The 71 made-up samples of the snapshot graph, one a minute, the last at now.
    static QList<Sample> fakeSeries(const QDateTime& now);
    static bool fakeSeriesRequested(const Environment& env);

Q_SIGNALS:
    void samplesChanged();

private:
    void read(const QUuid& id, const QDateTime& at, bool closed);
    void arrived(const QUuid& id, const Sample& sample);
    QDateTime now() const { return m_options.clock(); }

    Options m_options;
    QList<Sample> m_samples;
    std::optional<QUuid> m_runID;
    std::optional<ClockReading> m_last; // the last read, its time as stamped; absent: the distant past
    bool m_reading = false;
    ActivitySampler m_sampler; // only on m_queue
    SerialQueue m_queue;
    SampleSaver m_saver; // its jobs run on m_queue
};
