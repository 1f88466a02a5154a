#include "engine/AppModel.h"

#include "engine/RunNotice.h"
#include "model/L.h"
#include "model/Tuning.h"
#include "platform/SystemLog.h"
#include "services/LidThermalLog.h"
#include "services/SampleRecorder.h"
#include "services/SystemWatch.h"
#include "services/ThermalLevel.h"
#include "services/ThermalWatch.h"

#include <algorithm>
#include <cmath>

// The one-second run loop: the clock, dimming, the recorders, the end; every fifth tick also the
// lid-closed setting, the conditions, idleness and the chip temperature.

namespace {

constexpr int conditionPeriod = 5; // ticks
constexpr double rearmMargin = 5;  // °C below a level before it is notified again

// 0 normal, 1 warm, 2 hot, from the given thresholds.
int levelAt(double celsius, double margin)
{
    if (celsius >= ThermalLevels::hotAt - margin)
        return 2;
    if (celsius >= ThermalLevels::warmAt - margin)
        return 1;
    return 0;
}

bool thermalWanted(const Settings& s)
{
    return s.macEvents.contains(NotifyEvent::thermal) ||
           (s.pushEnabled && s.phoneEvents.contains(NotifyEvent::thermal));
}

} // namespace

void AppModel::tickOnce()
{
    if (m_phase != Phase::running)
        return;
    publish(m_now, currentTime(), &AppModel::nowChanged);
    ++m_tick;
    updateDimming();
    const bool closed = watch().lidClosed();
    samples().tick(m_now, closed, m_settings);
    if (const auto summary = closedLog().update(true, closed, m_settings))
        recordClosed(*summary);
    if (m_tick % conditionPeriod == 0 && !runConditionChecks())
        return;
    if (!checkEnd())
        return;
    callOnTick();
}

void AppModel::updateDimming()
{
    if (m_settings.preventDisplaySleep && m_settings.dimWhenIdle && !m_waitingReason)
        m_dimmer->update(m_settings.dimMinutes * 60.0);
    else
        m_dimmer->restore();
}

bool AppModel::runConditionChecks()
{
    m_lidMode.checkSetting(m_settings);
    watch().refreshIfTesting();
    watch().refreshDisplays();
    evaluateConditions();
    checkIdle();
    if (m_phase != Phase::running)
        return false;
    checkTemperature();
    return true;
}

// Each level is told once per run, and again only after the chip has cooled below it by the margin.
void AppModel::checkTemperature()
{
    ThermalWatch& thermal = *m_services.thermal;
    if (!thermalWanted(m_settings)) {
        if (m_thermalWatching)
            thermal.stop();
        m_thermalWatching = false;
        return;
    }
    if (!m_thermalWatching)
        thermal.start();
    m_thermalWatching = true;
    const auto chip = thermal.reading().chip;
    if (!chip)
        return;
    const int level = levelAt(*chip, 0);
    m_thermalSent = std::min(m_thermalSent, levelAt(*chip, rearmMargin));
    if (m_thermalSent >= level)
        return;
    m_thermalSent = level;
    RunNotice::chipTemperature(std::llround(*chip), level == 2).send(m_settings, *m_services.notices);
}

bool AppModel::checkEnd()
{
    switch (m_mode) {
    case GuardMode::timer: {
        const qint64 left = remaining();
        if (!m_warned && !m_paused && left >= 1 && left <= Tuning::warnBefore) {
            m_warned = true;
            RunNotice::endWarning(left, m_endDate).send(m_settings, *m_services.notices);
        }
        if (m_paused || left != 0)
            return true;
        finish(FinishReason::timeup);
        return false;
    }
    case GuardMode::watch:
        if (m_watchApp && !m_services.processEnded(m_watchApp->pid))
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
    publish(m_onBattery, !watch().onAC(), &AppModel::onBatteryChanged);
    noticeDisplayLoss();
    if (batteryFloorReached()) {
        finish(FinishReason::battery);
        return;
    }
    const auto reason = waitingReasonNow();
    if (reason != m_waitingReason)
        setWaiting(reason);
}

// A lost display that the run does not wait for is only told; waiting for it has its own notice.
void AppModel::noticeDisplayLoss()
{
    const bool external = watch().hasExternalDisplay();
    if (m_sawExternalDisplay && !external && !m_runConditions.whileExternalDisplay)
        RunNotice::externalDisplayLost(lidActiveThisRun() && !lidReleasedReason())
            .send(m_settings, *m_services.notices);
    m_sawExternalDisplay = external;
}

// An unknown charge never ends a run.
bool AppModel::batteryFloorReached() const
{
    const auto floor = m_runConditions.batteryFloor;
    const auto percent = watch().batteryPercent();
    return floor && !watch().onAC() && percent && *percent <= *floor;
}

// The adapter comes first when both are missing.
std::optional<QString> AppModel::waitingReasonNow() const
{
    if (m_runConditions.whileOnPower && !watch().onAC())
        return L(QStringLiteral("電源アダプタが外れています"));
    if (m_runConditions.whileExternalDisplay && !watch().hasExternalDisplay())
        return L(QStringLiteral("外部ディスプレイが外れています"));
    return std::nullopt;
}

// While waiting the machine may sleep: the assertions go and the clock keeps running.
void AppModel::setWaiting(const std::optional<QString>& reason)
{
    const bool wasWaiting = m_waitingReason.has_value();
    publish(m_waitingReason, reason, &AppModel::waitingReasonChanged);
    if (reason) {
        m_assertions.release();
        m_dimmer->restore();
        publish(m_idleSince, std::optional<QDateTime>(), &AppModel::idleSinceChanged);
        if (!wasWaiting)
            RunNotice::waitingBegins(*reason).send(m_settings, *m_services.notices);
    } else {
        if (!m_assertions.acquire(m_settings.preventDisplaySleep))
            SystemLog::write(QStringLiteral("Tavrel: 待ったあとの再開で、スリープ防止を宣言できませんでした"));
        m_sampler.reset();
        RunNotice::waitingEnds().send(m_settings, *m_services.notices);
    }
    callOnTick();
}

// Idleness counts from the first idle sample; one busy sample starts the count again.
void AppModel::checkIdle()
{
    if (m_phase != Phase::running || !m_runConditions.untilIdle || m_waitingReason)
        return;
    const auto activity = m_sampler.sample(m_now);
    if (!activity)
        return;
    if (activity->cpu >= ConditionTuning::idleCPUPercent || activity->net >= ConditionTuning::idleNetBytesPerSecond) {
        publish(m_idleSince, std::optional<QDateTime>(), &AppModel::idleSinceChanged);
        return;
    }
    if (!m_idleSince)
        publish(m_idleSince, std::optional(m_now), &AppModel::idleSinceChanged);
    if (m_idleSince->msecsTo(m_now) >= qint64(ConditionTuning::idleHold * 1000))
        finish(FinishReason::idle);
}
