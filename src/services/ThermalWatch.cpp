/*
 * Keeps one temperature reading current while at least one user has started the watch. The timer's
 * ticks queue reads on a single worker thread; each result is posted back to the watch's own
 * thread, where it is stored and announced if it differs. A fixed reading replaces all of this and
 * is published without timer or worker. Otherwise the test sensors file is asked on each read,
 * ahead of the sensors.
 */
#include "services/ThermalWatch.h"

#include "model/Snapshot.h"
#include "services/SystemInstance.h"
#include "services/TestSensors.h"
#include "services/ThermalSensors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double defaultInterval = 5;

std::optional<double> parsePiece(const QStringList& pieces, qsizetype index)
{
    if (index >= pieces.size())
        return std::nullopt;
    // Blanks, but not line breaks, around a piece are allowed.
    QString piece = pieces[index];
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (!piece.isEmpty() && blank(piece.front()))
        piece.remove(0, 1);
    while (!piece.isEmpty() && blank(piece.back()))
        piece.chop(1);
    // Whatever trimmed() would still strip here, such as a line break, makes the piece invalid.
    if (piece.trimmed() != piece)
        return std::nullopt;
    bool ok = false;
    const double value = piece.toDouble(&ok);
    // "nan" and "inf" read as numbers but are no temperature.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

} // namespace

ThermalWatch::ThermalWatch(QObject* parent) : ThermalWatch(Options{}, parent) {}

ThermalWatch::ThermalWatch(Options options, QObject* parent) : QObject(parent), m_options(std::move(options))
{
    if (!m_options.readAll)
        m_options.readAll = ThermalSensors::machineReader();
    m_queue.setObjectName(QStringLiteral("tavrel.thermal"));
    m_queue.setMaxThreadCount(1);
    m_queue.setThreadPriority(QThread::LowPriority);
    // The one thread stays between reads: starting and ending a thread for each costs more than them.
    m_queue.setExpiryTimeout(-1);
    m_timer.setParent(this); // a child, so that it moves with the watch
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ThermalWatch::refresh);
}

ThermalWatch::~ThermalWatch()
{
    // A read in flight finishes before the watch goes; its result is then dropped.
    m_queue.waitForDone();
}

ThermalWatch& ThermalWatch::shared()
{
    return SystemInstance<ThermalWatch>::get();
}

void ThermalWatch::setShared(ThermalWatch* watch)
{
    SystemInstance<ThermalWatch>::setStandIn(watch);
}

std::optional<ThermalReading> ThermalWatch::fixed()
{
    static const std::optional<ThermalReading> reading = fixedFrom(Snapshot::env());
    return reading;
}

std::optional<ThermalReading> ThermalWatch::fixedFrom(const Environment& env)
{
    const auto it = env.constFind(QStringLiteral("TAVREL_SNAPSHOT_TEMP"));
    return it == env.constEnd() ? std::nullopt : parseFixed(*it);
}

std::optional<ThermalReading> ThermalWatch::parseFixed(const QString& value)
{
    const QStringList pieces = value.split(QLatin1Char(','));
    // Each piece stands alone: "60,,31" gives a chip of 60, no drive value and a battery of 31.
    return ThermalReading{parsePiece(pieces, 0), parsePiece(pieces, 1), parsePiece(pieces, 2)};
}

std::optional<ThermalReading> ThermalWatch::testReading()
{
    const auto values = TestSensors::values();
    if (!values)
        return std::nullopt;
    const QString chip = QStringLiteral("CHIP"), ssd = QStringLiteral("SSD"), battery = QStringLiteral("BATTERY");
    // A file with none of the three keys leaves the real sensors in force; one key is enough to
    // replace them, the other fields staying absent.
    if (!values->contains(chip) && !values->contains(ssd) && !values->contains(battery))
        return std::nullopt;
    return ThermalReading{TestSensors::number(*values, chip), TestSensors::number(*values, ssd),
                          TestSensors::number(*values, battery)};
}

void ThermalWatch::start()
{
    if (m_users++ != 0)
        return;
    if (m_options.fixed) {
        publish(*m_options.fixed);
        return;
    }
    refresh();
    schedule();
}

void ThermalWatch::stop()
{
    // Held at 0, since after an unmatched stop a negative count would keep the next start from
    // reading.
    m_users = std::max(m_users - 1, 0);
    if (m_users == 0)
        m_timer.stop();
}

void ThermalWatch::refreshNow()
{
    if (m_users >= 1 && !m_options.fixed)
        refresh();
}

void ThermalWatch::setInterval(double seconds)
{
    const bool changed = seconds != m_interval;
    m_interval = seconds;
    // An unchanged value must not restart the timer, which would put off the next read; a stopped
    // timer gets the new value at the next start.
    if (changed && m_timer.isActive())
        schedule();
}

void ThermalWatch::schedule()
{
    // An interval of 0 or less would spin the main thread.
    const double seconds = m_interval > 0 ? m_interval : defaultInterval;
    // Capped before the conversion, as a double beyond int's range has no defined result. An
    // interval of 0.0005 s gives 0.5 ms, cut to 0 and raised to 1.
    const double ms = std::min(seconds * m_options.secondMs, double(std::numeric_limits<int>::max()));
    m_timer.start(std::max(1, int(ms)));
}

void ThermalWatch::refresh()
{
    // The job may use this because the destructor waits for it; the reader is copied in, so the
    // worker leaves the options alone.
    m_queue.start([this, readAll = m_options.readAll] {
        const auto fake = testReading();
        const ThermalReading reading = fake ? *fake : ThermalSensors::summarize(readAll());
        QMetaObject::invokeMethod(
            this, [this, reading] { publish(reading); }, Qt::QueuedConnection);
    });
}

void ThermalWatch::publish(const ThermalReading& reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    Q_EMIT readingChanged();
}
