/*
 * Decides during a run whether it must end, wait or go on, from power, displays, activity and chip
 * temperature. begin clears the state of the last run and takes the first readings; evaluate then
 * compares fresh power and display readings with the published state and tells the caller what
 * changed. m_waitingReason links the parts: while it is set, idleness is not counted and the
 * screens are not dimmed. setWaiting gives up the assertions and the dimming when a wait starts
 * and takes the assertions back when it ends.
 */
#include "engine/EndConditions.h"

#include "engine/ActiveRun.h"
#include "engine/DisplayDimmer.h"
#include "engine/PowerAssertions.h"
#include "engine/PublishValue.h"
#include "engine/RunNotice.h"
#include "model/L.h"
#include "model/Settings.h"
#include "platform/SystemLog.h"
#include "services/SystemWatch.h"
#include "services/ThermalLevel.h"
#include "services/ThermalWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double rearmMargin = 5; // °C below a level before it is notified again

// 0 normal, 1 warm, 2 hot, from the given thresholds.
int levelAt(double celsius, double margin)
{
    // Hot is tested first, so a reading that passes both tests counts as hot. The margin lowers
    // both thresholds by the same amount.
    if (celsius >= ThermalLevels::hotAt - margin)
        return 2;
    if (celsius >= ThermalLevels::warmAt - margin)
        return 1;
    return 0;
}

bool thermalWanted(const Settings& s)
{
    // The phone's choice counts only with push switched on; the Mac's counts by itself.
    return s.macEvents.contains(NotifyEvent::thermal) ||
           (s.pushEnabled && s.phoneEvents.contains(NotifyEvent::thermal));
}

} // namespace

EndConditions::EndConditions(Seams seams, QObject* parent)
    : QObject(parent), m_seams(std::move(seams)), m_sampler(m_seams.counters)
{
}

void EndConditions::begin(const RunConditions& conditions, const std::optional<RunningApp>& app)
{
    m_thermalSent = 0;
    m_toldIdleUnreadable = false;
    m_watchApp = app;
    publishValue(this, m_onBattery, !m_seams.watch.onAC(), &EndConditions::onBatteryChanged);
    publishValue(this, m_conditions, conditions, &EndConditions::conditionsChanged);
    publishValue(this, m_waitingReason, std::optional<QString>(), &EndConditions::waitingReasonChanged);
    publishValue(this, m_idleSince, std::optional<QDateTime>(), &EndConditions::idleSinceChanged);
    m_sampler.reset();
    // The baseline for noticeDisplayLoss: a run that starts without an external display has none
    // to lose, so no notice follows.
    m_sawExternalDisplay = m_seams.watch.hasExternalDisplay();
}

EndConditions::Outcome EndConditions::evaluate(bool lidHeld)
{
    publishValue(this, m_onBattery, !m_seams.watch.onAC(), &EndConditions::onBatteryChanged);
    // Comes before the battery check, so that the display baseline is brought up to date even when
    // the floor is reached.
    noticeDisplayLoss(lidHeld);
    // The floor comes before the waiting: a run that waits for its adapter still ends once the
    // charge is down to the floor.
    if (batteryFloorReached())
        return Outcome::batteryFloor;
    const auto reason = waitingReasonNow();
    // The reasons are compared as texts, so going from a missing adapter to a missing display is a
    // change too, although the run was waiting already.
    if (reason == m_waitingReason)
        return Outcome::unchanged;
    setWaiting(reason);
    return Outcome::waitingChanged;
}

// A lost display that the run does not wait for is only told; waiting for it has its own notice.
void EndConditions::noticeDisplayLoss(bool lidHeld)
{
    const bool external = m_seams.watch.hasExternalDisplay();
    if (m_sawExternalDisplay && !external && !m_conditions.whileExternalDisplay)
        RunNotice::externalDisplayLost(lidHeld).send(m_seams.settings, m_seams.notices);
    // Stored on each call, so one loss gives one notice and a display that comes back can be lost
    // again.
    m_sawExternalDisplay = external;
}

// An unknown charge never ends a run.
bool EndConditions::batteryFloorReached() const
{
    const auto floor = m_conditions.batteryFloor;
    const auto percent = m_seams.watch.batteryPercent();
    // With a floor of 20 a charge of 20 is enough and 21 is not. On the adapter the floor does not
    // count, however low the charge.
    return floor && !m_seams.watch.onAC() && percent && *percent <= *floor;
}

// The adapter comes first when both are missing.
std::optional<QString> EndConditions::waitingReasonNow() const
{
    if (m_conditions.whileOnPower && !m_seams.watch.onAC())
        return L(QStringLiteral("電源アダプタが外れています"));
    if (m_conditions.whileExternalDisplay && !m_seams.watch.hasExternalDisplay())
        return L(QStringLiteral("外部ディスプレイが外れています"));
    return std::nullopt;
}

// The clock keeps running while the run waits.
void EndConditions::setWaiting(const std::optional<QString>& reason)
{
    // Read before the publish below, which overwrites m_waitingReason.
    const bool wasWaiting = m_waitingReason.has_value();
    publishValue(this, m_waitingReason, reason, &EndConditions::waitingReasonChanged);
    if (reason) {
        m_seams.assertions.release();
        m_seams.dimmer.restore();
        // Idleness from before the wait is dropped and must build up anew afterwards.
        publishValue(this, m_idleSince, std::optional<QDateTime>(), &EndConditions::idleSinceChanged);
        // Only the start of a wait is announced; another reason during the wait just changes the
        // value shown.
        if (!wasWaiting)
            RunNotice::waitingBegins(*reason).send(m_seams.settings, m_seams.notices);
        return;
    }
    // A refusal is only logged: the run resumes and the notice below still goes out.
    if (!m_seams.assertions.acquire(m_seams.settings.preventDisplaySleep))
        SystemLog::write(QStringLiteral("Tavrel: 待ったあとの再開で、スリープ防止を宣言できませんでした"));
    m_sampler.reset();
    RunNotice::waitingEnds().send(m_seams.settings, m_seams.notices);
}

bool EndConditions::idleHeld(const ClockReading& now)
{
    if (!m_conditions.untilIdle || m_waitingReason)
        return false;
    const auto activity = m_sampler.sample(now.elapsedMs);
    // Without a sample nothing is decided: an idle start already found stays, and a later sample
    // settles it.
    if (!activity)
        return false;
    // Either load alone makes the machine busy, and a value exactly at its limit counts as busy.
    if (activity->cpu >= ConditionTuning::idleCPUPercent || activity->net >= ConditionTuning::idleNetBytesPerSecond) {
        publishValue(this, m_idleSince, std::optional<QDateTime>(), &EndConditions::idleSinceChanged);
        return false;
    }
    // Set by the first idle sample only. It must come before showIdleSince, which reads
    // m_idleSinceMs and fills m_idleSince.
    if (!m_idleSince)
        m_idleSinceMs = now.elapsedMs;
    showIdleSince(now);
    // The hold is in seconds and the clock in milliseconds: a hold of 60 needs a difference of
    // 60,000.
    return now.elapsedMs - m_idleSinceMs >= qint64(ConditionTuning::idleHold * 1000);
}

void EndConditions::followWallClock(const ClockReading& now)
{
    if (m_idleSince)
        showIdleSince(now);
}

// Read back from the wall clock, so that a clock set meanwhile moves the start shown.
void EndConditions::showIdleSince(const ClockReading& now)
{
    // An idle start at 10,000 and a reading of 70,000 on the elapsed clock give a start 60 seconds
    // before the wall time.
    const QDateTime since = now.wall.addMSecs(m_idleSinceMs - now.elapsedMs);
    // Smaller differences between the two clocks are ignored, or the shown start would change and
    // signal again and again.
    if (!m_idleSince || std::abs(since.msecsTo(*m_idleSince)) >= ActiveRun::clockSetMs)
        publishValue(this, m_idleSince, std::optional(since), &EndConditions::idleSinceChanged);
}

void EndConditions::checkTemperature()
{
    if (!thermalWanted(m_seams.settings)) {
        // The flag pairs the calls: the watch is started once and stopped once, even when the
        // settings change during the run.
        if (m_thermalWatching)
            m_seams.thermal.stop();
        m_thermalWatching = false;
        return;
    }
    if (!m_thermalWatching)
        m_seams.thermal.start();
    m_thermalWatching = true;
    const auto chip = m_seams.thermal.reading().chip;
    if (!chip)
        return;
    const int level = levelAt(*chip, 0);
    // This can only lower the remembered level. After a hot notice, a reading 3 °C under the hot
    // threshold keeps level 2, so climbing back over it is silent; at 6 °C under, the level drops
    // and hot can be told again.
    m_thermalSent = std::min(m_thermalSent, levelAt(*chip, rearmMargin));
    if (m_thermalSent >= level)
        return;
    // A jump from normal straight to hot sends one notice, for hot; warm is not told on the way
    // down.
    m_thermalSent = level;
    RunNotice::chipTemperature(std::llround(*chip), level == 2).send(m_seams.settings, m_seams.notices);
}

void EndConditions::updateDimming()
{
    const Settings& s = m_seams.settings;
    // Dimming is off by default: that setting is read first.
    if (!s.dimWhenIdle || !s.preventDisplaySleep || m_waitingReason) {
        m_seams.dimmer.restore();
        return;
    }
    // Minutes become seconds: 5 gives 300. A true result can also mean that the user is not idle
    // long enough yet; only false means an unreadable idle time.
    if (m_seams.dimmer.update(s.dimMinutes * 60.0) || m_toldIdleUnreadable)
        return;
    // The choice stays as the user made it; the run only says, once, that it cannot work here.
    m_toldIdleUnreadable = true;
    SystemLog::write(
        QStringLiteral("Tavrel: このデスクトップでは操作のない時間を読み取れないため、画面を暗くできません"));
    RunNotice::idleUnreadable().send(m_seams.settings, m_seams.notices);
}

bool EndConditions::watchedAppEnded() const
{
    // True also when the run watches no application, so the answer has a meaning only for a run
    // that was given one.
    return !m_watchApp || m_seams.processEnded(m_watchApp->pid);
}

void EndConditions::end()
{
    // The conditions and the battery flag keep their last values after the end; only the watch,
    // the waiting and the idle start are cleared.
    if (m_thermalWatching)
        m_seams.thermal.stop();
    m_thermalWatching = false;
    m_watchApp.reset();
    publishValue(this, m_waitingReason, std::optional<QString>(), &EndConditions::waitingReasonChanged);
    publishValue(this, m_idleSince, std::optional<QDateTime>(), &EndConditions::idleSinceChanged);
}

void EndConditions::snapshotSetConditions(const RunConditions& conditions)
{
    publishValue(this, m_conditions, conditions, &EndConditions::conditionsChanged);
}

void EndConditions::snapshotSetWaiting(const std::optional<QString>& reason, const std::optional<QDateTime>& idleSince)
{
    publishValue(this, m_waitingReason, reason, &EndConditions::waitingReasonChanged);
    publishValue(this, m_idleSince, idleSince, &EndConditions::idleSinceChanged);
    // The snapshot's elapsed clock reads the wall clock's milliseconds since 1970.
    m_idleSinceMs = idleSince ? idleSince->toMSecsSinceEpoch() : 0;
}
