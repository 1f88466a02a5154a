/*
 * Follows the lid during a run and records how warm the machine got while it was closed. Each
 * update passes the lid state to the tracker, then starts or ends the watching when that state has
 * changed, and last publishes the tracker's newest summary. While watching, thermal readings flow
 * into the tracker through a signal connection and the information watch is suspended. A run has
 * to end with finish, because update does nothing once running is false.
 */
#include "services/LidThermalLog.h"

#include "model/Settings.h"
#include "model/Snapshot.h"
#include "platform/BootClock.h"
#include "services/InfoWatch.h"
#include "services/SystemInstance.h"
#include "services/ThermalWatch.h"

#include <cmath>

namespace {

constexpr qint64 defaultOpenSeconds = 5;

qint64 openSeconds(const Settings& settings)
{
    // An interval of 0 or less falls back to 5 seconds, so neither watch is given such a value
    // from here.
    return settings.infoOpenSeconds > 0 ? settings.infoOpenSeconds : defaultOpenSeconds;
}

std::optional<double> temperatureAt(const QStringList& pieces, qsizetype index)
{
    if (index >= pieces.size())
        return std::nullopt;
    bool ok = false;
    const double value = pieces[index].toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

LidThermalLog::LidThermalLog(Options options, QObject* parent) : QObject(parent), m_options(std::move(options))
{
    if (!m_options.elapsedClock)
        m_options.elapsedClock = &BootClock::msecs;
    const Environment& env = Snapshot::env();
    const auto snapshot = env.constFind(QStringLiteral("TAVREL_SNAPSHOT_CLOSED"));
    if (snapshot != env.constEnd())
        m_last = parseSnapshot(*snapshot);
}

LidThermalLog::~LidThermalLog()
{
    // The watches outlive a log that goes while watching; give back what it took.
    if (m_watching) {
        disconnect(m_sink);
        thermal().stop();
        info().setSuspended(false);
    }
}

LidThermalLog& LidThermalLog::shared()
{
    return SystemInstance<LidThermalLog>::get();
}

void LidThermalLog::setShared(LidThermalLog* log)
{
    SystemInstance<LidThermalLog>::setStandIn(log);
}

// For example, "600, 71.5, , 33" gives 600 seconds with maxima 71.5, none and 33. Missing or
// unreadable temperatures stay absent. Splitting yields at least one piece even for an empty
// string, so the first index is valid.
ClosedSummary LidThermalLog::parseSnapshot(const QString& value)
{
    QStringList pieces = value.split(QLatin1Char(','));
    for (QString& piece : pieces)
        piece = piece.trimmed();
    ClosedSummary summary;
    bool ok = false;
    const qint64 seconds = pieces[0].toLongLong(&ok, 10);
    // A stretch is never negative; a negative value is as unreadable as one that is no integer.
    summary.seconds = ok && seconds > 0 ? seconds : 0;
    summary.max = {temperatureAt(pieces, 1), temperatureAt(pieces, 2), temperatureAt(pieces, 3)};
    return summary;
}

std::optional<ClosedSummary> LidThermalLog::update(bool running, bool lidClosed, const Settings& settings)
{
    // Checked here as well so that the clock is not read outside a run.
    if (!running)
        return std::nullopt;
    return update(running, lidClosed, settings, m_options.elapsedClock());
}

std::optional<ClosedSummary> LidThermalLog::update(bool running, bool lidClosed, const Settings& settings, qint64 nowMs)
{
    if (!running)
        return std::nullopt;
    // With no lid-closed interval the lid counts as open.
    const bool closed = lidClosed && settings.infoClosedSeconds > 0;
    const auto summary = m_tracker.lid(closed, nowMs);
    // The flag lets repeated ticks with the same lid state pass without effect, so each start of
    // the thermal watch is matched by one stop.
    if (closed && !m_watching)
        beginWatching(settings);
    else if (!closed && m_watching)
        endWatching(settings);
    publish();
    return summary;
}

std::optional<ClosedSummary> LidThermalLog::finish(const Settings& settings)
{
    // The summary is taken before the watching ends, so a stretch still open at the end of the run
    // is not lost.
    const auto summary = m_tracker.finish(m_options.elapsedClock());
    if (m_watching)
        endWatching(settings);
    publish();
    return summary;
}

void LidThermalLog::apply(const Settings& settings)
{
    // A lid-closed interval of 0 set during a stretch keeps the one in force: the next tick ends
    // the stretch, and a watch must never be given 0.
    if (!m_watching)
        thermal().setInterval(openSeconds(settings));
    else if (settings.infoClosedSeconds > 0)
        thermal().setInterval(settings.infoClosedSeconds);
    // Set even during a stretch: the information watch is suspended then and needs the open
    // interval once it resumes.
    info().setInterval(openSeconds(settings));
}

void LidThermalLog::beginWatching(const Settings& settings)
{
    m_watching = true;
    ThermalWatch& watch = thermal();
    watch.setInterval(settings.infoClosedSeconds);
    watch.start();
    info().setSuspended(true);
    // Takes the reading already at hand, since the signal only reports later changes and a short
    // stretch might see none.
    m_tracker.sample(watch.reading());
    m_sink = connect(&watch, &ThermalWatch::readingChanged, this, [this] { m_tracker.sample(thermal().reading()); });
    m_activity = QString::fromUtf8(activityReason);
}

void LidThermalLog::endWatching(const Settings& settings)
{
    m_watching = false;
    // Must come before the refresh below, or a reading taken with the lid open would be counted by
    // the tracker.
    disconnect(m_sink);
    m_activity.reset();
    ThermalWatch& watch = thermal();
    watch.stop();
    watch.setInterval(openSeconds(settings));
    watch.refreshNow(); // a fresh reading at once for its other users
    info().setSuspended(false);
}

void LidThermalLog::publish()
{
    // Called on each tick of a run, so the comparison keeps the signal to real changes.
    if (m_tracker.last == m_last)
        return;
    m_last = m_tracker.last;
    Q_EMIT lastChanged();
}

ThermalWatch& LidThermalLog::thermal() const
{
    return *m_options.thermal;
}

InfoWatch& LidThermalLog::info() const
{
    return *m_options.info;
}
