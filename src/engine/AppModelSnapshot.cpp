/*
 * Fills the parts of the model with given values so that a running or finished state can be shown
 * without going through start. Nothing here acquires an assertion, writes the lock or starts the
 * ticking. The phase is set last, so that whatever reacts to it finds the values already in place.
 */
#include "engine/AppModel.h"

void AppModel::snapshotSetRunning(const SnapshotRun& run)
{
    m_run.snapshotSetDates(run.startDate, run.endDate, run.total);
    // The made-up dates stand for the elapsed clock too.
    m_nowMs = run.now.toMSecsSinceEpoch();
    publish(m_now, run.now, &AppModel::nowChanged);
    m_lidMode.snapshotSetActive(run.lidActive);
    m_conditions.snapshotSetWaiting(run.waitingReason, run.idleSince);
    m_run.snapshotSetShown(run.mode, run.runLabel, run.watchIcon, run.paused, run.pauseStarted);
    setPhase(Phase::running);
}

void AppModel::snapshotSetFinished(const SnapshotFinished& finished)
{
    m_run.snapshotSetFinished(finished.runLabel, finished.guardedSeconds, finished.reason);
    // Without a given value the restore state of the lid mode stays as it is.
    if (finished.lidRestore)
        m_lidMode.snapshotSetRestore(*finished.lidRestore);
    publish(m_lastRunSpec, std::optional<RunSpec>(finished.lastRunSpec), &AppModel::lastRunSpecChanged);
    m_countdown.snapshotSet(finished.countdown);
    setPhase(Phase::finished);
}

void AppModel::snapshotSetRecords(const QList<UserPreset>& presets, const QList<HistoryEntry>& history)
{
    m_presetLibrary.snapshotSet(presets);
    m_runHistory.snapshotSet(history);
}

// Changes only the conditions held for the run; those in m_settings are not touched.
void AppModel::snapshotSetRunConditions(const RunConditions& conditions)
{
    m_conditions.snapshotSetConditions(conditions);
}

void AppModel::snapshotSetTouchID(std::optional<bool> target, bool working, const std::optional<QString>& error)
{
    m_fingerprint.snapshotSet(target, working, error);
}
