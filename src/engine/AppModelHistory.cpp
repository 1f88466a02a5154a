#include "engine/AppModel.h"

#include "model/DurationOption.h"
#include "model/DurationParser.h"
#include "model/PresetStore.h"
#include "model/RawValue.h"
#include "services/SampleRecorder.h"
#include "services/SampleStore.h"

#include <algorithm>

namespace {

QSet<QUuid> idsOf(const QList<HistoryEntry>& history)
{
    QSet<QUuid> ids;
    for (const HistoryEntry& entry : history)
        ids.insert(entry.id);
    return ids;
}

} // namespace

std::optional<RunSpec> AppModel::currentSpec() const
{
    RunSpec spec;
    spec.kind = RunSpec::Kind::infinite;
    spec.preventDisplay = m_settings.preventDisplaySleep;
    spec.thenAction = rawValue(m_settings.thenAction);
    spec.lid = m_lidGuard;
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
        if (*seconds > 0) {
            spec.kind = RunSpec::Kind::custom;
            spec.customSeconds = *seconds;
        }
    } else if (m_choice == OtherChoice::watch) {
        const auto app = m_watchPID ? m_services.apps->byPid(*m_watchPID) : std::nullopt;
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

// Another instance may have written the file meanwhile: what is written, and shown, is the merge.
void AppModel::setHistory(const QList<HistoryEntry>& history)
{
    const QList<HistoryEntry> written =
        PresetStore::saveHistory(m_history, history, m_settings.historyLimit, PresetStore::historyFile());
    publish(m_history, written, &AppModel::historyChanged);
}

HistoryEntry* AppModel::openEntry(QList<HistoryEntry>& history) const
{
    if (!m_openEntryID)
        return nullptr;
    const auto it =
        std::find_if(history.begin(), history.end(), [this](const HistoryEntry& e) { return e.id == *m_openEntryID; });
    return it == history.end() || it->guardedSeconds ? nullptr : &*it;
}

// A kept-aside history may still name runs: their sample files stay.
void AppModel::pruneSamples(const QSet<QUuid>& keep)
{
    SampleStore::prune(keep | PresetStore::idsInKeptCopies(PresetStore::historyFile()));
}

void AppModel::recordStart(const RunSpec& spec)
{
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.startedAt = currentTime();
    entry.spec = spec;
    QList<HistoryEntry> history = m_history;
    history.prepend(entry);
    if (history.size() > m_settings.historyLimit)
        history.resize(std::max(0, m_settings.historyLimit));
    m_openEntryID = entry.id;
    setHistory(history);
    samples().begin(entry.id);
    pruneSamples(idsOf(m_history));
}

void AppModel::recordClosed(const ClosedSummary& summary)
{
    QList<HistoryEntry> history = m_history;
    HistoryEntry* entry = openEntry(history);
    if (!entry)
        return;
    entry->closedSeconds = entry->closedSeconds.value_or(0) + summary.seconds;
    if (const auto chip = summary.max.chip)
        entry->closedMaxChip = std::max(entry->closedMaxChip.value_or(*chip), *chip);
    setHistory(history);
}

void AppModel::recordFinish(qint64 seconds, FinishReason reason)
{
    QList<HistoryEntry> history = m_history;
    HistoryEntry* entry = openEntry(history);
    if (!entry)
        return;
    entry->guardedSeconds = seconds;
    entry->reason = rawValue(reason);
    m_openEntryID.reset();
    setHistory(history);
}

void AppModel::clearHistory()
{
    setHistory({});
    QSet<QUuid> keep;
    if (const auto recording = samples().runID())
        keep.insert(*recording);
    pruneSamples(keep);
}

void AppModel::trimHistory()
{
    if (m_history.size() <= m_settings.historyLimit)
        return;
    setHistory(m_history.first(std::max(0, m_settings.historyLimit)));
    pruneSamples(idsOf(m_history));
}
