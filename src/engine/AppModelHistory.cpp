/*
 * Turns the setup choice and the settings into a RunSpec that can be stored and applied again
 * later, and passes run records on to m_runHistory. currentSpec begins with an infinite run and
 * narrows it by the choice. It gives nothing when the choice cannot be described for later use, so
 * its callers need a fallback or must do without.
 */
#include "engine/AppModel.h"

#include "model/DurationOption.h"
#include "model/DurationParser.h"
#include "model/RawValue.h"

std::optional<RunSpec> AppModel::currentSpec() const
{
    RunSpec spec;
    spec.kind = RunSpec::Kind::infinite;
    spec.preventDisplay = m_settings.preventDisplaySleep;
    spec.thenAction = rawValue(m_settings.thenAction);
    spec.lid = lidGuard();
    if (!m_settings.conditions.isEmpty())
        spec.conditions = m_settings.conditions;
    if (m_settings.display() == DisplayChoice::dim)
        spec.dimMinutes = m_settings.dimMinutes;

    if (DurationOption::byKey(m_choice)) {
        spec.kind = RunSpec::Kind::duration;
        spec.durationKey = m_choice;
    } else if (m_choice == OtherChoice::until) {
        const QTime time = m_untilTime.toLocalTime().time();
        spec.kind = RunSpec::Kind::until;
        spec.untilHour = time.hour();
        spec.untilMinute = time.minute();
    } else if (m_choice == OtherChoice::custom) {
        const auto seconds = DurationParser::parse(trimmedCustomText());
        if (!seconds)
            return std::nullopt;
        // Zero seconds means no limit: the spec then keeps the infinite kind set at the top, as
        // resolveCustom does for the run itself.
        if (*seconds > 0) {
            spec.kind = RunSpec::Kind::custom;
            spec.customSeconds = *seconds;
        }
    } else if (m_choice == OtherChoice::watch) {
        const auto app = m_watchPID ? m_services.apps->byPid(*m_watchPID) : std::nullopt;
        // A process id is of no use to a later run, so the bundle id is stored, and an app without
        // one gives no spec.
        if (!app || app->bundleId.isEmpty())
            return std::nullopt;
        spec.kind = RunSpec::Kind::watch;
        spec.appBundleID = app->bundleId;
        spec.appName = app->name;
    } else if (m_choice != OtherChoice::infinite) {
        return std::nullopt;
    }
    return spec;
}

void AppModel::recordStart(const RunSpec& spec)
{
    m_runHistory.recordStart(spec, currentTime());
}

void AppModel::recordClosed(const ClosedSummary& summary)
{
    m_runHistory.recordClosed(summary);
}

void AppModel::recordFinish(qint64 seconds, FinishReason reason)
{
    m_runHistory.recordFinish(seconds, reason);
}

void AppModel::clearHistory()
{
    m_runHistory.clear();
}

void AppModel::trimHistory()
{
    m_runHistory.trim();
}
