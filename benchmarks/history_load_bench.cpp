// A large stored history (250,000 finished runs, tens of megabytes, under the size limit) and the
// main thread: the pieces of one reading (the file, the JSON text, the entries), then the history
// as the program keeps it (the background storage) while a run starts and ends over it, with a
// 5 ms timer on the main thread whose longest gap is the longest stall, and last how soon the
// history is gone when it goes during its reading (what a quit waits for). Run the real program's
// side with benchmarks/history_term_bench.sh.
//   build/benchmarks/history_load_bench [entries]
#include "IdleRecorder.h"
#include "engine/RunHistory.h"
#include "model/ConfigFiles.h"
#include "model/PresetStore.h"
#include "model/TestHooks.h"
#include "platform/SystemLog.h"
#include "services/SampleRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Finished runs, one to a line (the program's own indentation would take 82 MB, over the limit).
QByteArray historyText(int count)
{
    QByteArray text = "[\n";
    text.reserve(qsizetype(count) * 240);
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "  " : ",\n  ";
        text += "{\"guardedSeconds\": " + QByteArray::number(3600 + i) + ", \"id\": \"" +
                QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper() +
                "\", \"reason\": \"user\", \"spec\": {\"kind\": \"infinite\", \"lid\": false, "
                "\"preventDisplay\": true, \"thenAction\": \"none\"}, \"startedAt\": \"2026-03-01T08:30:00Z\"}";
    }
    return text + "\n]\n";
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double msOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return msSince(timer);
}

// The longest gap between two beats of a 5 ms timer while `until` is false.
double longestStall(const std::function<bool()>& until)
{
    QElapsedTimer beat;
    beat.start();
    double longest = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longest = std::max(longest, msSince(beat));
        beat.restart();
        if (until())
            QCoreApplication::exit(0);
    });
    timer.start();
    QCoreApplication::exec();
    return std::max(longest, msSince(beat));
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

// A history of the background storage, `ms` into its load.
std::unique_ptr<RunHistory> readingFor(SampleRecorder& samples, int ms)
{
    auto history = std::make_unique<RunHistory>(
        samples, [] { return 30; }, RunHistory::Storage::background);
    history->load();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return history;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : 250'000;
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    TestHooks::setEnvForTesting(Environment{{QStringLiteral("HOME"), home.path()}});
    SystemLog::setSinkForTesting([](const QString&) {});
    const QString file = PresetStore::historyFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray text = historyText(count);
    if (!writeFile(file, text))
        return std::printf("the history could not be written\n"), 1;
    std::printf("%d entries, %.1f MB (limit %.1f MB)\n", count, double(text.size()) / 1e6,
                double(ConfigFiles::recordLimit) / 1e6);

    QByteArray read;
    std::printf("  reading the file: %.0f ms\n", msOf([&] { read = ConfigFiles::read(file).value_or(QByteArray()); }));
    std::printf("  its UTF-8 check: %.0f ms\n", msOf([&] { ConfigFiles::isUtf8(read); }));
    std::printf("  its JSON text: %.0f ms\n", msOf([&] { QJsonDocument::fromJson(read); }));
    qsizetype loaded = 0;
    std::printf("  one whole reading as entries: %.0f ms\n",
                msOf([&] { loaded = PresetStore::load<HistoryEntry>(file).value_or(QList<HistoryEntry>()).size(); }));
    if (loaded != count)
        return std::printf("the history did not load whole\n"), 1;
    std::printf("  one reading for its first 60 entries, the rest checked: %.0f ms\n",
                msOf([&] { PresetStore::loadHistory(file, 60); }));

    SampleRecorder samples(idleRecorderOptions());
    QElapsedTimer total;
    total.start();
    double stall = 0;
    {
        RunHistory history(
            samples, [] { return 30; }, RunHistory::Storage::background);
        history.load();
        bool started = false;
        stall = longestStall([&] {
            if (!started && !history.entries().isEmpty()) {
                history.recordStart(RunSpec(), QDateTime::currentDateTimeUtc());
                history.recordFinish(60, FinishReason::user);
                started = true;
            }
            return started && QFileInfo(file).size() < text.size();
        });
    }
    std::printf("load, a run's start and end, written: %.0f ms; the longest main-thread stall: %.1f ms\n",
                msSince(total), stall);

    for (const int after : {0, 100, 300, 600}) {
        if (!writeFile(file, text))
            return 1;
        auto history = readingFor(samples, after);
        std::printf("gone %d ms into its reading: %.0f ms\n", after, msOf([&] { history.reset(); }));
    }
    // A run starts and ends during the reading, and the history goes: its writes wait for the reading.
    for (const int after : {0, 300, 600}) {
        if (!writeFile(file, text))
            return 1;
        auto history = readingFor(samples, after);
        history->recordStart(RunSpec(), QDateTime::currentDateTimeUtc());
        history->recordFinish(1, FinishReason::user);
        std::printf("a run %d ms into its reading, then gone: %.0f ms\n", after, msOf([&] { history.reset(); }));
    }
    return 0;
}
