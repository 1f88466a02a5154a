/*
 * Carries a running guard through one tick and decides whether it ends there. tickOnce sets the
 * time once, and the later steps work from that m_now and m_nowMs. A check that finishes the run
 * makes its caller return early, so callOnTick at the bottom is reached only by a run that goes
 * on.
 */
#include "engine/AppModel.h"

#include "engine/RunNotice.h"
#include "model/L.h"
#include "model/Tuning.h"
#include "services/LidThermalLog.h"
#include "services/SampleRecorder.h"
#include "services/SystemWatch.h"

// The one-second run loop: the clock, dimming, the recorders, the end; every fifth tick also the
// lid-closed setting, the conditions, idleness and the chip temperature.

namespace {

constexpr int conditionPeriod = 5; // ticks

} // namespace

void AppModel::tickOnce()
{
    if (m_phase != Phase::running)
        return;
    setNow(readRunClock());
    const int tick = m_run.countTick();
    m_conditions.updateDimming();
    const bool closed = watch().lidClosed();
    samples().tick({m_now, m_nowMs}, closed, m_settings);
    // One clock read a tick serves every part of it.
    if (const auto summary = closedLog().update(true, closed, m_settings, m_nowMs))
        recordClosed(*summary);
    // Tick numbers divisible by 5, such as 5 and 10, run the slower checks; a run they end must
    // not reach checkEnd.
    if (tick % conditionPeriod == 0 && !runConditionChecks())
        return;
    if (!checkEnd())
        return;
    callOnTick();
}

bool AppModel::runConditionChecks()
{
    m_lidMode.checkSetting(m_settings);
    watch().refreshForChecks();
    evaluateConditions();
    checkIdle();
    if (m_phase != Phase::running)
        return false;
    m_conditions.checkTemperature();
    return true;
}

// True while the run goes on, false once finish has been called.
bool AppModel::checkEnd()
{
    switch (m_run.mode()) {
    case GuardMode::timer:
        if (const auto left = m_run.warningDue(m_nowMs))
            RunNotice::endWarning(*left, m_run.endDate()).send(m_settings, *m_services.notices);
        if (!m_run.timeUp(m_nowMs))
            return true;
        finish(FinishReason::timeup);
        return false;
    case GuardMode::watch:
        if (!m_conditions.watchedAppEnded())
            return true;
        finish(FinishReason::watch);
        return false;
    case GuardMode::infinite:
        return true;
    }
    return true;
}

void AppModel::evaluateConditions()
{
    if (m_phase != Phase::running)
        return;
    // The lid counts as active only if this run started with it and no reason for releasing it is
    // set.
    switch (m_conditions.evaluate(lidActiveThisRun() && !lidReleasedReason())) {
    case EndConditions::Outcome::batteryFloor:
        finish(FinishReason::battery);
        return;
    case EndConditions::Outcome::waitingChanged:
        callOnTick();
        return;
    case EndConditions::Outcome::unchanged:
        return;
    }
}

void AppModel::checkIdle()
{
    // The phase is tested again because evaluateConditions may just have finished the run, and
    // finish must not follow twice.
    if (m_phase == Phase::running && m_conditions.idleHeld({m_now, m_nowMs}))
        finish(FinishReason::idle);
}
