// How long a run's start holds the main thread while a kept-aside history copy lies in the
// configuration folder: the start's history write and sample pruning, which waits for what the
// copy names. Three cases: no copy; a 6 GiB copy at the first start that sees it (the copy is
// then read off the main thread, once; the time of that reading is shown too, as every start
// spent it on the main thread before); the same copy at later starts (what it holds is remembered).
// The copy is a sparse file: a history fragment naming a run, then zeros. A size in GiB may be
// given as the argument. Last, a remembered record of 1,000,000 runs of copies that are gone, with a
// changed copy beside it: a start's time, how long the reading off the main thread takes, and how
// soon the end comes when the application ends as that reading begins.
//   build/benchmarks/kept_copy_bench [GiB]
#include "IdleRecorder.h"
#include "engine/RunHistory.h"
#include "model/KeptCopyIds.h"
#include "model/PresetStore.h"
#include "model/RecordJson.h"
#include "model/TestHooks.h"
#include "platform/SystemLog.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A finished history of `count` runs, each with a sample file.
void writeHistory(int count)
{
    QList<HistoryEntry> entries;
    for (int i = 0; i < count; ++i) {
        HistoryEntry e;
        e.startedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 - 600 * qint64(i), Qt::UTC);
        e.guardedSeconds = 60;
        e.reason = QStringLiteral("user");
        entries << e;
        Sample s;
        s.t = e.startedAt;
        SampleStore::save({s}, e.id);
    }
    PresetStore::save(entries, PresetStore::historyFile());
}

bool writeSparseCopy(const QString& path, qint64 size, const QList<QUuid>& named)
{
    QByteArray head = "[";
    for (const QUuid& id : named)
        head += "{\"id\": \"" + RecordJson::uuidText(id).toLatin1() + "\"},";
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, head.constData(), size_t(head.size())) == head.size() && ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The record an earlier session left after many damaged copies went.
void writeGoneRecord(int count)
{
    QByteArray text = "[{\"gone\": [";
    text.reserve(count * 41 + 32);
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "\"" : ",\"";
        text += RecordJson::uuidText(QUuid::createUuid()).toLatin1() + '"';
    }
    text += "]}]";
    QFile file(KeptCopyIds::rememberedFile(PresetStore::historyFile()));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::printf("the record could not be written\n");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Starts {
public:
    Starts() : m_samples(idleRecorderOptions()), m_history(m_samples, [] { return 30; }) { m_history.load(); }

    double one()
    {
        return millisecondsOf([this] { m_history.recordStart(RunSpec(), QDateTime::currentDateTimeUtc()); });
    }
    double medianOf(int count)
    {
        std::vector<double> times;
        for (int i = 0; i < count; ++i)
            times.push_back(one());
        return median(times);
    }

private:
    SampleRecorder m_samples;
    RunHistory m_history;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double gib = argc > 1 ? std::atof(argv[1]) : 6.0;
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    TestHooks::setEnvForTesting(Environment{{QStringLiteral("HOME"), home.path()}});
    SystemLog::setSinkForTesting([](const QString&) {});
    QDir().mkpath(QFileInfo(PresetStore::historyFile()).absolutePath());
    writeHistory(30);

    constexpr int measured = 15;
    Starts starts;
    std::printf("a run's start, no kept copy: %.2f ms (median of %d)\n", starts.medianOf(measured), measured);

    const QUuid named = QUuid::createUuid();
    Sample s;
    s.t = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    SampleStore::save({s}, named);
    const QString copy = PresetStore::historyFile() + QStringLiteral(".unreadable");
    if (!writeSparseCopy(copy, qint64(gib * 1024 * 1024 * 1024), {named})) {
        std::printf("the sparse copy could not be made\n");
        return 1;
    }
    const auto reading = std::chrono::steady_clock::now();
    std::printf("a run's start, %.1f GiB kept copy, first start: %.2f ms\n", gib, starts.one());
    while (!KeptCopyIds::remembered(PresetStore::historyFile()).current)
        QThread::msleep(5);
    std::printf("  its reading of the copy, off the main thread: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - reading).count());
    std::printf("a run's start, %.1f GiB kept copy, later starts (remembered): %.2f ms (median of %d)\n", gib,
                starts.medianOf(measured), measured);
    std::printf("the run it names kept its samples: %s\n", SampleStore::exists(named) ? "yes" : "NO");

    constexpr int gone = 1'000'000;
    QFile::remove(copy);
    for (const bool ending : {false, true}) {
        writeGoneRecord(gone);
        QFile(copy).open(QIODevice::WriteOnly); // a new, empty copy: the record is read again
        auto history = std::make_unique<Starts>();
        const auto begun = std::chrono::steady_clock::now();
        const double start = history->one();
        if (ending)
            history.reset(); // tells the reading to stop
        QThreadPool::globalInstance()->waitForDone();
        const double total =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
        if (ending) {
            std::printf("a %d-id record, the end as its reading begins: %.0f ms\n", gone, total);
        } else {
            std::printf("a run's start with a %d-id record: %.2f ms; its reading off the main thread: %.0f ms\n", gone,
                        start, total - start);
            std::printf("  the record afterwards: %lld bytes\n",
                        qlonglong(QFileInfo(KeptCopyIds::rememberedFile(PresetStore::historyFile())).size()));
        }
        QFile::remove(copy);
    }
    return 0;
}
