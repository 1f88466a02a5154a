#include "engine/AppModel.h"

void AppModel::snapshotSetRunning(const SnapshotRun& run)
{
    publish(m_startDate, run.startDate, &AppModel::startDateChanged);
    publish(m_endDate, run.endDate, &AppModel::endDateChanged);
    publish(m_total, run.total, &AppModel::totalChanged);
    publish(m_now, run.now, &AppModel::nowChanged);
    m_lidMode.snapshotSetActive(run.lidActive);
    publish(m_waitingReason, run.waitingReason, &AppModel::waitingReasonChanged);
    publish(m_idleSince, run.idleSince, &AppModel::idleSinceChanged);
    publish(m_mode, run.mode, &AppModel::modeChanged);
    publish(m_runLabel, run.runLabel, &AppModel::runLabelChanged);
    publish(m_watchIcon, run.watchIcon, &AppModel::watchIconChanged);
    publish(m_paused, run.paused, &AppModel::pausedChanged);
    publish(m_pauseStarted, run.pauseStarted, &AppModel::pauseStartedChanged);
    setPhase(Phase::running);
}

void AppModel::snapshotSetFinished(const SnapshotFinished& finished)
{
    publish(m_runLabel, finished.runLabel, &AppModel::runLabelChanged);
    publish(m_guardedSeconds, finished.guardedSeconds, &AppModel::guardedSecondsChanged);
    publish(m_finishReason, finished.reason, &AppModel::finishReasonChanged);
    if (finished.lidRestore)
        m_lidMode.snapshotSetRestore(*finished.lidRestore);
    publish(m_lastRunSpec, std::optional<RunSpec>(finished.lastRunSpec), &AppModel::lastRunSpecChanged);
    publish(m_thenCountdown, finished.countdown, &AppModel::thenCountdownChanged);
    setPhase(Phase::finished);
}

void AppModel::snapshotSetRecords(const QList<UserPreset>& presets, const QList<HistoryEntry>& history)
{
    m_presetLibrary.snapshotSet(presets);
    m_runHistory.snapshotSet(history);
}

void AppModel::snapshotSetRunConditions(const RunConditions& conditions)
{
    publish(m_runConditions, conditions, &AppModel::runConditionsChanged);
}

void AppModel::snapshotSetTouchID(std::optional<bool> target, bool working, const std::optional<QString>& error)
{
    m_fingerprint.snapshotSet(target, working, error);
}
