/*
 * Keeps the current power and display state and tells listeners when it changes. Values come from
 * the power source, the screens and the lid reader, or from the test sensors while those give
 * values. Both paths end in publishPower() or publishDisplays(), which drop unchanged values,
 * store the new ones, emit the signals and let changed() handle the states derived from them.
 */
#include "services/SystemWatch.h"

#include "model/L.h"
#include "model/Tuning.h"
#include "platform/PowerSource.h"
#include "platform/ScreenSource.h"
#include "platform/SystemLog.h"
#include "services/SystemInstance.h"
#include "services/TestSensors.h"

#include <cmath>
#include <limits>

namespace {

// The last internal battery with a usable capacity wins.
std::optional<int> batteryPercentOf(const PowerSnapshot& snapshot)
{
    std::optional<int> percent;
    for (const PowerSourceInfo& source : snapshot.sources) {
        if (source.type != QStringLiteral("InternalBattery") || !source.currentCapacity || !source.maxCapacity ||
            *source.maxCapacity <= 0)
            continue;
        // A charge of 4000 out of 5000 gives 80. Sources without both capacities, or with a
        // maximum of zero or less, were skipped above, so the division is defined.
        percent = int(std::round(double(*source.currentCapacity) / double(*source.maxCapacity) * 100.0));
    }
    return percent;
}

// A value outside int's range counts as absent instead of being cut to a wrong number.
std::optional<int> asInt(std::optional<qint64> value)
{
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

} // namespace

SystemWatch::SystemWatch(PowerSource& power, ScreenSource& screens, LidReader lid, QObject* parent)
    : QObject(parent), m_power(power), m_screens(screens), m_lid(std::move(lid))
{
    // Must come before refreshDisplays(), which publishes the m_screensExternal set here and does
    // not ask the screens itself.
    readScreens();
    refreshPower();
    refreshDisplays();
    if (!m_power.watchesChanges())
        SystemLog::write(
            QStringLiteral("Tavrel: 電源の知らせを受け取れません（電源の変化を知らせる仕組みがありません）"));
    connect(&m_power, &PowerSource::changed, this, &SystemWatch::refreshPower);
    connect(&m_screens, &ScreenSource::changed, this, [this] {
        readScreens();
        refreshDisplays();
    });
}

SystemWatch& SystemWatch::shared()
{
    return SystemInstance<SystemWatch>::get();
}

void SystemWatch::setShared(SystemWatch* watch)
{
    SystemInstance<SystemWatch>::setStandIn(watch);
}

QString SystemWatch::lidBlockedMessage()
{
    return L(QStringLiteral("バッテリー残量が %@% 以下のため、オンにできません。電源アダプタに接続してください"),
             QString::number(Tuning::lidLowBattery));
}

bool SystemWatch::lidBlockedByBattery() const
{
    // An unknown percentage does not block, and neither does any percentage on mains power; a
    // charge exactly at the limit does.
    return !m_onAC && m_batteryPercent && *m_batteryPercent <= Tuning::lidLowBattery;
}

void SystemWatch::refreshPower()
{
    if (const auto values = TestSensors::values()) {
        // Anything but "battery", a missing entry included, counts as mains power.
        publishPower(values->value(QStringLiteral("POWER")) != QStringLiteral("battery"),
                     asInt(TestSensors::integer(*values, QStringLiteral("BATTERY"))));
        return;
    }
    const PowerSnapshot snapshot = m_power.snapshot();
    // Here too, mains is assumed unless the snapshot names the battery as the provider.
    publishPower(snapshot.providingType != QStringLiteral("Battery Power"), batteryPercentOf(snapshot));
}

void SystemWatch::refreshDisplays()
{
    if (const auto values = TestSensors::values()) {
        // The defaults lean the other way here: without exactly "1" and "closed", there is no
        // external display and the lid is open.
        publishDisplays(values->value(QStringLiteral("EXTERNAL")) == QStringLiteral("1"),
                        values->value(QStringLiteral("LID")) == QStringLiteral("closed"));
        return;
    }
    refreshDisplaysFromSources();
}

void SystemWatch::readScreens()
{
    bool external = false;
    for (const QString& name : m_screens.connectorNames()) {
        // A screen whose connector is not told cannot be judged.
        if (!name.isEmpty() && !ScreenSource::isBuiltIn(name))
            external = true;
    }
    // Kept between screen changes, so the regular checks need not go through the connectors again.
    m_screensExternal = external;
}

void SystemWatch::refreshDisplaysFromSources()
{
    // The lid is read anew on each call, unlike the screens; without a reader it counts as open.
    publishDisplays(m_screensExternal, m_lid ? m_lid() : false);
}

bool SystemWatch::refreshIfTesting()
{
    // The return value tells refreshForChecks() whether the real sources still have to be read.
    if (!TestSensors::file())
        return false;
    refreshPower();
    refreshDisplays();
    return true;
}

void SystemWatch::refreshForChecks()
{
    // One look for the test file serves both branches: the loop asks every few seconds.
    if (!refreshIfTesting())
        refreshDisplaysFromSources();
}

void SystemWatch::publishPower(bool onAC, std::optional<int> percent)
{
    if (onAC == m_onAC && percent == m_batteryPercent)
        return;
    // Taken before the members change, because changed() compares them with the state afterwards.
    const bool clamshell = inClamshell();
    const bool blocked = lidBlockedByBattery();
    const bool acChanged = onAC != m_onAC;
    const bool percentChanged = percent != m_batteryPercent;
    m_onAC = onAC;
    // Both members are set before the first signal, so a slot that reads the two finds them
    // matching.
    m_batteryPercent = percent;
    if (acChanged)
        Q_EMIT onACChanged();
    if (percentChanged)
        Q_EMIT batteryPercentChanged();
    changed(clamshell, blocked);
}

void SystemWatch::publishDisplays(bool external, bool lidClosed)
{
    if (external == m_hasExternalDisplay && lidClosed == m_lidClosed)
        return;
    // Same order as in publishPower(): old derived states first, then both members, then the
    // signals.
    const bool clamshell = inClamshell();
    const bool blocked = lidBlockedByBattery();
    const bool externalChanged = external != m_hasExternalDisplay;
    const bool lidChanged = lidClosed != m_lidClosed;
    m_hasExternalDisplay = external;
    m_lidClosed = lidClosed;
    if (externalChanged)
        Q_EMIT hasExternalDisplayChanged();
    if (lidChanged)
        Q_EMIT lidClosedChanged();
    changed(clamshell, blocked);
}

void SystemWatch::changed(bool clamshellBefore, bool blockedBefore)
{
    // Derived states are announced only when they flip: on battery, a drop from just above the
    // limit to the limit emits lidBlockedByBatteryChanged, while a further drop does not.
    if (clamshellBefore != inClamshell())
        Q_EMIT inClamshellChanged();
    if (blockedBefore != lidBlockedByBattery())
        Q_EMIT lidBlockedByBatteryChanged();
    // Runs after the signals, once for each publish that changed something, even if neither
    // derived state flipped.
    if (m_onChange)
        m_onChange();
}
