// The sample recorder's cost on the main thread: the time of one sample's tick and arrival (the
// append, the thinning and handing the list to the writer) with 60, 1,500 and 3,000 samples kept,
// as CPU time of the main thread, while the list is encoded and written off it. The recorder is
// the real one with its real file; the clock, sensors, battery and counters are fakes. Then the
// samples thread's encoding of one save at the same sizes.
//   build/benchmarks/recorder_bench
#include "model/Settings.h"
#include "model/TestHooks.h"
#include "platform/SystemLog.h"
#include "services/SampleEncoding.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

SampleRecorder::Options fakes()
{
    SampleRecorder::Options options;
    options.readAll = [] {
        return QList<TemperatureValue>{{QStringLiteral("die tdie"), 55.5},
                                       {QStringLiteral("drive NAND"), 41.25},
                                       {QStringLiteral("Battery"), 30.5}};
    };
    options.power = [] {
        PowerInfo info;
        info.percent = 77;
        return info;
    };
    auto ticks = std::make_shared<quint64>(0);
    options.counters = [ticks]() -> std::optional<ActivitySampler::Counts> {
        *ticks += 100;
        return ActivitySampler::Counts{*ticks / 4, *ticks, 0};
    };
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    auto seconds = std::make_shared<std::atomic<qint64>>(0);
    options.clock = [start, seconds] { return start.addSecs(++*seconds); };
    return options;
}

class Bench {
public:
    Bench() : m_recorder(fakes())
    {
        m_settings.infoOpenSeconds = 1;
        m_recorder.begin(m_run);
    }

    // One sample: the main thread's CPU seconds from the tick until its arrival has been handled.
    double sample()
    {
        const qsizetype before = m_recorder.samples().size();
        QEventLoop loop;
        const auto arrived = QObject::connect(&m_recorder, &SampleRecorder::samplesChanged, &loop, &QEventLoop::quit);
        const double start = threadSeconds();
        m_now = m_now.addSecs(1);
        m_recorder.tick({m_now, m_now.toMSecsSinceEpoch()}, false, m_settings);
        if (m_recorder.samples().size() == before)
            loop.exec();
        const double spent = threadSeconds() - start;
        QObject::disconnect(arrived);
        return spent;
    }
    void fillTo(qsizetype kept)
    {
        while (m_recorder.samples().size() < kept)
            sample();
    }
    qsizetype kept() const { return m_recorder.samples().size(); }
    void end() { m_recorder.end(); }
    QUuid run() const { return m_run; }

private:
    SampleRecorder m_recorder;
    Settings m_settings;
    QUuid m_run = QUuid::createUuid();
    QDateTime m_now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
};

Sample made(int i)
{
    Sample s;
    s.t = QDateTime::fromSecsSinceEpoch(1'700'000'000 + 30 * qint64(i), Qt::UTC);
    s.chip = 50 + i % 17 * 0.25;
    s.ssd = 40.5;
    s.bat = 30.25;
    s.pct = 90 - i % 60;
    s.cpu = i % 23 * 1.5;
    return s;
}

// The samples thread's encoding of one save, as CPU time: the whole list, as every save once did,
// and from the save before's text, as the recorder's saves do now.
void printEncoding(qsizetype size)
{
    constexpr int measured = 20;
    QList<Sample> samples;
    while (samples.size() < size - measured)
        samples.append(made(int(samples.size())));
    SampleEncoding encoding;
    const QUuid run = QUuid::createUuid();
    encoding.encode(samples, run);
    double whole = 0;
    double kept = 0;
    for (int i = 0; i < measured; ++i) {
        samples.append(made(int(samples.size())));
        double start = threadSeconds();
        const QByteArray all = SampleStore::encode(samples);
        whole += threadSeconds() - start;
        start = threadSeconds();
        const QByteArray grown = encoding.encode(samples, run);
        kept += threadSeconds() - start;
        if (grown != all)
            std::printf("the kept encoding differs from the whole one\n");
    }
    std::printf("encoding per save with %lld kept: whole list %.3f ms, from the last save %.3f ms\n",
                static_cast<long long>(size), whole / measured * 1000, kept / measured * 1000);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    TestHooks::setEnvForTesting(Environment{{QStringLiteral("HOME"), home.path()}});
    SystemLog::setSinkForTesting([](const QString&) {});

    Bench bench;
    constexpr int measured = 20;
    for (const qsizetype size : {qsizetype(60), qsizetype(1500), qsizetype(3000)}) {
        // The samples measured straddle the size; at the cap they include a thinning.
        bench.fillTo(size - measured / 2);
        double total = 0;
        double most = 0;
        for (int i = 0; i < measured; ++i) {
            const double spent = bench.sample();
            total += spent;
            most = std::max(most, spent);
        }
        std::printf("recorder, main thread per sample with %lld kept: %.3f ms (largest %.3f ms)\n",
                    static_cast<long long>(size), total / measured * 1000, most * 1000);
    }
    for (const qsizetype size : {qsizetype(60), qsizetype(1500), qsizetype(3000)})
        printEncoding(size);
    const qsizetype kept = bench.kept();
    bench.end();
    std::printf("file after the end: %lld of %lld samples\n",
                static_cast<long long>(SampleStore::load(bench.run()).size()), static_cast<long long>(kept));
    return 0;
}
