#include "engine/RunHistory.h"

#include "model/KeptCopyIds.h"
#include "model/PresetStore.h"
#include "model/RawValue.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"

#include <QThreadPool>

#include <algorithm>
#include <limits>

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

} // namespace

RunHistory::RunHistory(SampleRecorder& samples, std::function<int()> limit, QObject* parent)
    : QObject(parent), m_samples(samples), m_limit(std::move(limit))
{
}

RunHistory::~RunHistory()
{
    m_keptReading->stop = true;
}

int RunHistory::limit() const
{
    return m_limitTrusted ? m_limit() : std::numeric_limits<int>::max();
}

void RunHistory::setLimitTrusted(bool trusted)
{
    m_limitTrusted = trusted;
}

void RunHistory::load()
{
    m_entries = PresetStore::load<HistoryEntry>(PresetStore::historyFile()).value_or(QList<HistoryEntry>{});
    if (m_entries.size() > limit())
        m_entries.resize(std::max(0, limit()));
}

void RunHistory::publish(const QList<HistoryEntry>& entries)
{
    if (entries == m_entries)
        return;
    m_entries = entries;
    Q_EMIT changed();
}

// Another instance may have written the file meanwhile: what is written, and shown, is the merge.
void RunHistory::set(const QList<HistoryEntry>& entries)
{
    PresetStore::SavedHistory saved = PresetStore::saveHistory(m_entries, entries, limit(), PresetStore::historyFile());
    m_stored = saved.stored;
    publish(saved.entries);
}

HistoryEntry* RunHistory::openEntry(QList<HistoryEntry>& entries) const
{
    if (!m_openEntryID)
        return nullptr;
    const auto it =
        std::find_if(entries.begin(), entries.end(), [this](const HistoryEntry& e) { return e.id == *m_openEntryID; });
    return it == entries.end() || it->guardedSeconds ? nullptr : &*it;
}

void RunHistory::pruneSamples(const QSet<QUuid>& keep)
{
    // A history that could not be written may still name runs that this list lacks.
    if (!m_stored)
        return;
    const QString file = PresetStore::historyFile();
    // Only runs that have samples matter here, however many a record names.
    const QSet<QUuid> present = SampleStore::ids();
    const KeptCopyIds::Known kept = KeptCopyIds::remembered(file, &present);
    if (!kept.current)
        readKeptCopiesAside(file);
    if (!kept.complete)
        return;
    SampleStore::prune(keep | kept.ids);
}

// A damaged copy may be gigabytes; once read, what it names is remembered for the next prune.
void RunHistory::readKeptCopiesAside(const QString& historyFile)
{
    if (m_keptReading->busy.exchange(true))
        return;
    QThreadPool::globalInstance()->start([historyFile, reading = m_keptReading] {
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
    QList<HistoryEntry> entries = m_entries;
    entries.prepend(entry);
    if (entries.size() > limit())
        entries.resize(std::max(0, limit()));
    m_openEntryID = entry.id;
    set(entries);
    m_samples.begin(entry.id);
    if (m_limitTrusted)
        pruneSamples(idsOf(m_entries));
}

void RunHistory::recordClosed(const ClosedSummary& summary)
{
    QList<HistoryEntry> entries = m_entries;
    HistoryEntry* entry = openEntry(entries);
    if (!entry)
        return;
    entry->closedSeconds = saturatedSum(entry->closedSeconds.value_or(0), summary.seconds);
    if (const auto chip = summary.max.chip)
        entry->closedMaxChip = std::max(entry->closedMaxChip.value_or(*chip), *chip);
    set(entries);
}

void RunHistory::recordFinish(qint64 seconds, FinishReason reason)
{
    QList<HistoryEntry> entries = m_entries;
    HistoryEntry* entry = openEntry(entries);
    if (!entry)
        return;
    entry->guardedSeconds = seconds;
    entry->reason = rawValue(reason);
    m_openEntryID.reset();
    set(entries);
}

void RunHistory::clear()
{
    set({});
    QSet<QUuid> keep;
    if (const auto recording = m_samples.runID())
        keep.insert(*recording);
    pruneSamples(keep);
}

void RunHistory::trim()
{
    if (m_entries.size() <= limit())
        return;
    set(m_entries.first(std::max(0, limit())));
    pruneSamples(idsOf(m_entries));
}

void RunHistory::snapshotSet(const QList<HistoryEntry>& entries)
{
    publish(entries);
}
