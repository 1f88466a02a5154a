/*
 * Takes a sample of temperatures, battery and CPU load when a tick finds one due, and keeps the
 * run's growing series. begin() names the run, tick() checks the interval and hands a read to the
 * queue, and the finished sample comes back to arrived() on the recorder's thread, where it is
 * appended and passed to the saver. m_reading holds back further ticks while a read is out, and
 * the run's id tells a late result from a current one.
 */
#include "services/SampleRecorder.h"

#include "model/Settings.h"
#include "model/Snapshot.h"
#include "platform/BootClock.h"
#include "services/SampleEncoding.h"
#include "services/SampleStore.h"
#include "services/SystemInstance.h"
#include "services/ThermalSensors.h"
#include "services/ThermalWatch.h"

#include <algorithm>
#include <cmath>

namespace {

SampleRecorder::Options withDefaults(SampleRecorder::Options options)
{
    if (!options.readAll)
        options.readAll = ThermalSensors::machineReader();
    Q_ASSERT(options.power);
    if (!options.counters)
        options.counters = ActivitySampler::systemCounts;
    if (!options.clock)
        options.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!options.elapsedClock)
        options.elapsedClock = &BootClock::msecs;
    // The saver gets a copy of this function; the shared pointer keeps both copies on the same
    // encoding.
    if (!options.write) {
        // The saver's jobs run one at a time, so its encoding is only ever used by one of them.
        options.write = [encoding = std::make_shared<SampleEncoding>()](const QList<Sample>& samples, const QUuid& id) {
            SampleStore::saveEncoded(encoding->encode(samples, id), id);
        };
    }
    return options;
}

// The values of the made-up graph at minute i: a warm start, a closed stretch, a cooling end.
Sample fakeSample(int i, const QDateTime& start)
{
    const double x = i;
    // Spikes fall on minutes 4, 13, 22 and so on; the closed stretch ignores them, having its own
    // formulas for chip and cpu.
    const bool spike = i % 9 == 4;
    const double openCpu = spike ? 62 : 10 + (11 * i) % 15;
    Sample s;
    s.t = start.addMSecs(qint64(60'000) * i);
    double chip = 0;
    if (i <= 24) {
        chip = 38 + 3 * std::sin(x / 3) + (spike ? 9 : 0);
        s.ssd = 33 + 1.2 * std::sin(x / 4);
        s.bat = 28 + 0.03 * x;
        s.cpu = openCpu;
        s.pct = int(std::round(89 - 0.13 * x));
    } else if (i <= 44) {
        s.closed = true;
        // Rises 0.95 a minute from 41, then falls by a net 0.45 past minute 41: minute 44 gives 41
        // + 18.05 - 4.2 = 54.85.
        chip = 41 + 0.95 * (x - 25) - 1.4 * std::max(x - 41, 0.0);
        s.ssd = 33 + 0.42 * (x - 25);
        s.bat = 28 + 0.15 * (x - 25);
        s.cpu = 6 + (13 * i) % 7 + (i == 33 ? 28 : 0);
        s.pct = int(std::round(89 - 0.13 * x - 0.05 * (x - 25)));
    } else {
        chip = 58 - 0.75 * (x - 45);
        s.ssd = 33 + std::max(8 - 0.35 * (x - 45), 0.0);
        s.bat = 28 + std::max(3 - 0.1 * (x - 45), 0.0);
        s.cpu = openCpu;
        s.pct = int(std::round(89 - 0.13 * x - 1));
    }
    // The wobble runs from -0.8 to 0.8, and the floor catches the dips: minute 15 comes to about
    // 34.3 and becomes 36.
    s.chip = std::max(chip + 0.4 * ((7 * i) % 5 - 2), 36.0);
    return s;
}

} // namespace

// Members are built in the header's order: m_options has its defaults before m_sampler and m_saver
// take from it, and m_queue exists before m_saver refers to it.
SampleRecorder::SampleRecorder(Options options, QObject* parent)
    : QObject(parent), m_options(withDefaults(std::move(options))), m_sampler(m_options.counters),
      m_queue(QStringLiteral("tavrel.samples"), QThread::LowPriority), m_saver(m_queue, m_options.write)
{
}

// m_saver is destroyed before m_queue, so the queue must be empty by then: a write job left over
// would run on a dead saver.
SampleRecorder::~SampleRecorder()
{
    // A read in flight finishes before the recorder goes; its result is then dropped.
    m_queue.waitForDone();
}

SampleRecorder& SampleRecorder::shared()
{
    return SystemInstance<SampleRecorder>::get();
}

void SampleRecorder::setShared(SampleRecorder* recorder)
{
    SystemInstance<SampleRecorder>::setStandIn(recorder);
}

void SampleRecorder::begin(const QUuid& id)
{
    m_runID = id;
    // With no last read, the new run's first sample waits for no interval, though a read still out
    // from an earlier run holds it back.
    m_last.reset();
    const QDateTime start = now();
    // Through the queue, so that it never overlaps a read still in flight from an earlier run.
    m_queue.start([this] {
        m_sampler.reset();
        m_sampler.sample(m_options.elapsedClock());
    });
    m_samples = fakeSeriesRequested(Snapshot::env()) ? fakeSeries(start) : QList<Sample>{};
    Q_EMIT samplesChanged();
    if (!m_samples.isEmpty())
        m_saver.save(m_samples, id);
}

void SampleRecorder::tick(const ClockReading& now, bool closed, const Settings& settings)
{
    if (!m_runID)
        return;
    const qint64 interval = closed ? settings.infoClosedSeconds : settings.infoOpenSeconds;
    // An interval below 1 turns sampling off. A tick during a read leaves m_last alone, so a later
    // tick can still take the sample that was due.
    if (interval < 1 || m_reading)
        return;
    ClockReading at = now;
    if (m_last) {
        const qint64 passed = now.elapsedMs - m_last->elapsedMs;
        if (passed < interval * 1000)
            return;
        // With the last sample stamped 12:00:00, 30 s passed and the clock set back to 11:00:30,
        // this one is stamped 12:00:30. m_last keeps the stamped time, so the next sample builds
        // on it.
        at.wall = std::max(now.wall, m_last->wall.addMSecs(passed));
    }
    m_last = at;
    m_reading = true;
    read(*m_runID, at.wall, closed);
}

void SampleRecorder::read(const QUuid& id, const QDateTime& at, bool closed)
{
    m_queue.start([this, id, at, closed] {
        const auto test = ThermalWatch::testReading();
        const ThermalReading temperatures = test ? *test : ThermalSensors::summarize(m_options.readAll());
        Sample sample;
        sample.t = at;
        sample.chip = temperatures.chip;
        sample.ssd = temperatures.ssd;
        sample.bat = temperatures.battery;
        sample.pct = m_options.power().percent;
        if (const auto activity = m_sampler.sample(m_options.elapsedClock()))
            sample.cpu = activity->cpu;
        sample.closed = closed;
        // Queued to the recorder's own thread, so m_samples and m_reading need no lock.
        QMetaObject::invokeMethod(
            this, [this, id, sample] { arrived(id, sample); }, Qt::QueuedConnection);
    });
}

void SampleRecorder::arrived(const QUuid& id, const Sample& sample)
{
    // Cleared before the id is compared: a dropped result that left it set would block every later
    // tick.
    m_reading = false;
    if (m_runID != id)
        return; // the run ended or another began meanwhile
    append(m_samples, sample);
    Q_EMIT samplesChanged();
    m_saver.save(m_samples, id);
}

// A read still out misses the file: its result arrives after m_runID is reset and is dropped. The
// series stays readable until the next begin().
void SampleRecorder::end()
{
    // A run's file is whole once the run is over: the history and a quit right after rely on it.
    if (m_runID && !m_samples.isEmpty())
        m_saver.saveAndWait(m_samples, *m_runID);
    m_runID.reset();
}

void SampleRecorder::append(QList<Sample>& samples, const Sample& sample)
{
    const bool full = samples.size() >= maxPoints;
    samples.append(sample);
    if (!full)
        return;
    // At 3000 samples the new one makes 3001: the first 1500 shrink to 750, the other 1501 stay,
    // and 2251 remain. Index 0 is kept, so the series still starts at its first sample.
    const qsizetype half = samples.size() / 2;
    QList<Sample> thinned;
    thinned.reserve(samples.size() - half / 2);
    for (qsizetype i = 0; i < half; i += 2)
        thinned.append(samples[i]);
    thinned.append(samples.mid(half));
    samples = std::move(thinned);
}

QList<Sample> SampleRecorder::fakeSeries(const QDateTime& now)
{
    // 70 steps of 60 s are 4200 s, which puts sample 70 at now.
    const QDateTime start = now.addSecs(-4200);
    QList<Sample> samples;
    samples.reserve(71);
    for (int i = 0; i <= 70; ++i)
        samples.append(fakeSample(i, start));
    return samples;
}

bool SampleRecorder::fakeSeriesRequested(const Environment& env)
{
    return env.value(QStringLiteral("TAVREL_SNAPSHOT_GRAPH")) == QStringLiteral("1");
}
