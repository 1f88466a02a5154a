#pragma once

#include "model/HistoryEntry.h"
#include "model/RunSpec.h"
#include "model/RunState.h"
#include "services/ClosedSummary.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class SampleRecorder;

// The history of runs, newest first, at most `limit` entries: the entry of this instance's run is
// opened as it begins and completed as it ends. Every change is written at once, merged with what
// another instance wrote meanwhile; sample files of runs no longer listed are removed.
// A stored file may be tens of megabytes: in the background storage its reading, the writes and the
// pruning run on a worker of the history's own, one after another in the order asked; a change is
// shown at once and the merged list once its write is done. The history waits for its writes as it
// goes, and cuts a reading short.
class RunHistory : public QObject {
    Q_OBJECT

public:
    // Direct: every reading and write is done when the call returns, on the caller's thread.
    enum class Storage { direct, background };

    RunHistory(SampleRecorder& samples, std::function<int()> limit, Storage storage = Storage::direct,
               QObject* parent = nullptr);
    ~RunHistory() override;

    const QList<HistoryEntry>& entries() const { return m_entries; }

    // The stored history, cut to the limit in memory; the file is cut by the next write. In the
    // background storage the list comes with `changed`, unless a change came first (its write
    // merges with the file).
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
    // A change of the list, made to what this instance last read or wrote.
    using Edit = std::function<QList<HistoryEntry>(QList<HistoryEntry>)>;
    // Which sample files a write's pruning keeps: none, the runs listed after it, or the runs given.
    struct Pruning {
        bool wanted = false;
        std::optional<QSet<QUuid>> keepOnly;
    };
    struct Store;
    struct KeptReading;

    void set(const Edit& edit, Pruning pruning);
    // On the worker, in the background storage.
    static QList<HistoryEntry> write(Store& store, const QString& file, const Edit& edit, int limit,
                                     const Pruning& pruning, const std::shared_ptr<KeptReading>& reading);
    // Sample files of runs not in `keep` go; those that a kept-aside history names, or a damaged
    // one showed before it was removed, stay. While the last write of the history failed, or a kept
    // copy is still to be read (off the caller's thread), cannot be read or was not read whole,
    // nothing goes.
    static void pruneSamples(const Store& store, const QString& file, const QSet<QUuid>& keep,
                             const std::shared_ptr<KeptReading>& reading);
    static void readKeptCopiesAside(const QString& historyFile, const std::shared_ptr<KeptReading>& reading);
    void run(std::function<void()> job);
    // From the worker in the background storage.
    void deliver(const QList<HistoryEntry>& entries);
    void landed(const QList<HistoryEntry>& entries);
    void publish(const QList<HistoryEntry>& entries);
    int limit() const;

    SampleRecorder& m_samples;
    std::function<int()> m_limit;
    const Storage m_storage;
    QList<HistoryEntry> m_entries;
    std::optional<QUuid> m_openEntryID;
    bool m_limitTrusted = true;
    int m_pending = 0;      // readings and writes whose list has not come back
    bool m_written = false; // a write was asked for
    std::shared_ptr<Store> m_store;
    std::shared_ptr<KeptReading> m_keptReading;
    QThreadPool m_queue;
};
