#pragma once

#include "model/HistoryEntry.h"
#include "model/RunSpec.h"
#include "model/RunState.h"
#include "services/ClosedSummary.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class SampleRecorder;

// The history of runs, newest first, at most `limit` entries: the entry of this instance's run is
// opened as it begins and completed as it ends. Every change is written at once, merged with what
// another instance wrote meanwhile; sample files of runs no longer listed are removed.
class RunHistory : public QObject {
    Q_OBJECT

public:
    RunHistory(SampleRecorder& samples, std::function<int()> limit, QObject* parent = nullptr);
    ~RunHistory() override;

    const QList<HistoryEntry>& entries() const { return m_entries; }

    // The stored history, cut to the limit in memory; the file is cut by the next write.
    void load();
    void recordStart(const RunSpec& spec, const QDateTime& startedAt);
    void recordClosed(const ClosedSummary& summary);
    void recordFinish(qint64 seconds, FinishReason reason);
    void clear();
    // After the limit was lowered.
    void trim();
    // While the limit may not be the user's (the settings came from a file not read whole), no
    // entry is cut and no sample file pruned for it; clearing still removes what it always did.
    void setLimitTrusted(bool trusted);

    // Only the snapshot mode sets the entries directly.
    void snapshotSet(const QList<HistoryEntry>& entries);

Q_SIGNALS:
    void changed();

private:
    void set(const QList<HistoryEntry>& entries);
    void publish(const QList<HistoryEntry>& entries);
    // The entry of this instance's run while it has no length; another instance's may stand first.
    HistoryEntry* openEntry(QList<HistoryEntry>& entries) const;
    // Sample files of runs not in `keep` go; those that a kept-aside history names, or a damaged
    // one showed before it was removed, stay. While the last write of the history failed, or a kept
    // copy is still to be read (off the main thread), cannot be read or was not read whole, nothing goes.
    void pruneSamples(const QSet<QUuid>& keep);
    void readKeptCopiesAside(const QString& historyFile);
    int limit() const;

    SampleRecorder& m_samples;
    std::function<int()> m_limit;
    QList<HistoryEntry> m_entries;
    std::optional<QUuid> m_openEntryID;
    bool m_limitTrusted = true;
    bool m_stored = false; // the last write left the file holding m_entries
    // One reading of kept copies at a time; told to stop when this history goes.
    struct KeptReading {
        std::atomic_bool busy = false;
        std::atomic_bool stop = false;
    };
    std::shared_ptr<KeptReading> m_keptReading = std::make_shared<KeptReading>();
};
