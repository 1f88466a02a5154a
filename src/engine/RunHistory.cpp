#include "engine/RunHistory.h"

#include "model/KeptCopyIds.h"
#include "model/PresetStore.h"
#include "model/RawValue.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"

#include <algorithm>
#include <limits>

// Touched by one job at a time: the worker's, or the caller's in the direct storage.
struct RunHistory::Store {
    QList<HistoryEntry> known; // what this instance last read or wrote: the base of its changes
    bool stored = false;       // the last write left the file holding `known`
    // The loaded file, which spares the first write its decoding while the file is unchanged.
    std::optional<PresetStore::ReadHistory> read;
    std::atomic_bool stop = false; // the history goes: a reading ends early
};

// One reading of kept copies at a time; told to stop when this history goes.
struct RunHistory::KeptReading {
    std::atomic_bool busy = false;
    std::atomic_bool stop = false;
};

namespace {

QSet<QUuid> idsOf(const QList<HistoryEntry>& history)
{
    QSet<QUuid> ids;
    for (const HistoryEntry& entry : history)
        ids.insert(entry.id);
    return ids;
}

// A hand-edited entry may already hold nearly the most a 64-bit count holds.
qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

QList<HistoryEntry> cut(QList<HistoryEntry> entries, int limit)
{
    if (entries.size() > limit)
        entries.resize(std::max(0, limit));
    return entries;
}

// The entry of this instance's run while it has no length; another instance's may stand first.
HistoryEntry* openIn(QList<HistoryEntry>& entries, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const auto it = std::find_if(entries.begin(), entries.end(), [&id](const HistoryEntry& e) { return e.id == *id; });
    return it == entries.end() || it->guardedSeconds ? nullptr : &*it;
}

} // namespace

RunHistory::RunHistory(SampleRecorder& samples, std::function<int()> limit, Storage storage, QObject* parent)
    : QObject(parent), m_samples(samples), m_limit(std::move(limit)), m_storage(storage),
      m_store(std::make_shared<Store>()), m_keptReading(std::make_shared<KeptReading>())
{
    m_queue.setMaxThreadCount(1);
}

// The writes asked for are done before the history goes. A reading with no write behind it is cut
// short; one with a write behind it goes on, since that write would decode the file again.
RunHistory::~RunHistory()
{
    m_keptReading->stop = true;
    if (!m_written)
        m_store->stop = true;
    m_queue.waitForDone();
}

int RunHistory::limit() const
{
    return m_limitTrusted ? m_limit() : std::numeric_limits<int>::max();
}

void RunHistory::setLimitTrusted(bool trusted)
{
    m_limitTrusted = trusted;
}

void RunHistory::run(std::function<void()> job)
{
    ++m_pending;
    if (m_storage == Storage::direct)
        return job();
    m_queue.start(std::move(job));
}

void RunHistory::deliver(const QList<HistoryEntry>& entries)
{
    if (m_storage == Storage::direct)
        return landed(entries);
    // The history waits for its worker before it goes: `this` is still there.
    QMetaObject::invokeMethod(
        this, [this, entries] { landed(entries); }, Qt::QueuedConnection);
}

// Only the last list asked for is shown: an earlier one lacks the changes made since.
void RunHistory::landed(const QList<HistoryEntry>& entries)
{
    if (--m_pending == 0)
        publish(entries);
}

void RunHistory::load()
{
    run([this, store = m_store, file = PresetStore::historyFile(), limit = limit()] {
        // Enough for the merge of a first write that removes every entry shown (see saveHistory).
        const qsizetype keep = 2 * qsizetype(limit);
        PresetStore::ReadHistory read = PresetStore::loadHistory(file, keep, &store->stop);
        if (store->stop)
            return;
        store->known = cut(read.entries.value_or(QList<HistoryEntry>{}), limit);
        store->read = std::move(read);
        deliver(store->known);
    });
}

void RunHistory::publish(const QList<HistoryEntry>& entries)
{
    if (entries == m_entries)
        return;
    m_entries = entries;
    Q_EMIT changed();
}

// Another instance may have written the file meanwhile: what is written, and shown, is the merge.
void RunHistory::set(const Edit& edit, Pruning pruning)
{
    m_written = true;
    if (m_storage == Storage::background)
        publish(edit(m_entries));
    run([this, store = m_store, file = PresetStore::historyFile(), edit, limit = limit(), pruning,
         reading = m_keptReading] { deliver(write(*store, file, edit, limit, pruning, reading)); });
}

QList<HistoryEntry> RunHistory::write(Store& store, const QString& file, const Edit& edit, int limit,
                                      const Pruning& pruning, const std::shared_ptr<KeptReading>& reading)
{
    const PresetStore::SavedHistory saved =
        PresetStore::saveHistory(store.known, edit(store.known), limit, file, store.read ? &*store.read : nullptr);
    store.read.reset();
    store.known = saved.entries;
    store.stored = saved.stored;
    if (pruning.wanted)
        pruneSamples(store, file, pruning.keepOnly.value_or(idsOf(store.known)), reading);
    return store.known;
}

void RunHistory::pruneSamples(const Store& store, const QString& file, const QSet<QUuid>& keep,
                              const std::shared_ptr<KeptReading>& reading)
{
    // A history that could not be written may still name runs that this list lacks.
    if (!store.stored)
        return;
    // Only runs that have samples matter here, however many a record names.
    const QSet<QUuid> present = SampleStore::ids();
    const KeptCopyIds::Known kept = KeptCopyIds::remembered(file, &present);
    if (!kept.current)
        readKeptCopiesAside(file, reading);
    if (!kept.complete)
        return;
    SampleStore::prune(keep | kept.ids);
}

// A damaged copy may be gigabytes; once read, what it names is remembered for the next prune.
void RunHistory::readKeptCopiesAside(const QString& historyFile, const std::shared_ptr<KeptReading>& reading)
{
    if (reading->busy.exchange(true))
        return;
    QThreadPool::globalInstance()->start([historyFile, reading] {
        // What a damaged copy showed stays while those runs' sample files do.
        KeptCopyIds::of(historyFile, &reading->stop, SampleStore::ids);
        reading->busy = false;
    });
}

void RunHistory::recordStart(const RunSpec& spec, const QDateTime& startedAt)
{
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.startedAt = startedAt;
    entry.spec = spec;
    m_openEntryID = entry.id;
    const int kept = limit();
    set(
        [entry, kept](QList<HistoryEntry> entries) {
            entries.prepend(entry);
            return cut(std::move(entries), kept);
        },
        {m_limitTrusted, std::nullopt});
    m_samples.begin(entry.id);
}

void RunHistory::recordClosed(const ClosedSummary& summary)
{
    if (!openIn(m_entries, m_openEntryID))
        return;
    set(
        [id = m_openEntryID, summary](QList<HistoryEntry> entries) {
            if (HistoryEntry* entry = openIn(entries, id)) {
                entry->closedSeconds = saturatedSum(entry->closedSeconds.value_or(0), summary.seconds);
                if (const auto chip = summary.max.chip)
                    entry->closedMaxChip = std::max(entry->closedMaxChip.value_or(*chip), *chip);
            }
            return entries;
        },
        Pruning{});
}

void RunHistory::recordFinish(qint64 seconds, FinishReason reason)
{
    if (!openIn(m_entries, m_openEntryID))
        return;
    set(
        [id = m_openEntryID, seconds, word = rawValue(reason)](QList<HistoryEntry> entries) {
            if (HistoryEntry* entry = openIn(entries, id)) {
                entry->guardedSeconds = seconds;
                entry->reason = word;
            }
            return entries;
        },
        Pruning{});
    m_openEntryID.reset();
}

void RunHistory::clear()
{
    QSet<QUuid> keep;
    if (const auto recording = m_samples.runID())
        keep.insert(*recording);
    set([](const QList<HistoryEntry>&) { return QList<HistoryEntry>{}; }, {true, keep});
}

void RunHistory::trim()
{
    const int kept = limit();
    if (m_entries.size() <= kept)
        return;
    set([kept](QList<HistoryEntry> entries) { return cut(std::move(entries), kept); }, {true, std::nullopt});
}

void RunHistory::snapshotSet(const QList<HistoryEntry>& entries)
{
    publish(entries);
}
