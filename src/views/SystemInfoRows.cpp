/*
 * Turns the readings of the information watch into three lines of text and colour: power, load and
 * disk. Each signal of the watch leads to the refresh of its line, which reads the values back
 * from the watch and formats them with the static functions here. The watch is started when the
 * rows come on screen and stopped when they leave it. Missing readings show as a dash, except that
 * a missing battery percentage switches the power line to the adapter alone.
 */
#include "views/SystemInfoRows.h"

#include "model/Fmt.h"
#include "model/L.h"
#include "model/Tuning.h"
#include "services/InfoWatch.h"
#include "ui/Theme.h"
#include "views/InfoLayout.h"

#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Free space below 5 GB takes the stop colour, from 5 GB up to just under 20 GB the pause colour,
// and from 20 GB on the normal ink.
constexpr qint64 diskLow = 5'000'000'000;
constexpr qint64 diskFine = 20'000'000'000;
const QString unknown = QStringLiteral("—");

// One decimal unit's text: whole kilobytes, megabytes to one place, larger units to two.
QString scaled(quint64 magnitude)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    // The first unit is already the kilobyte; bytes() handles magnitudes under 1000 itself.
    double value = double(magnitude) / 1000;
    int unit = 0;
    // The bound on unit keeps the index inside the table, so EB is the last step. For 1,500,000
    // the value starts at 1500, is divided once to 1.5 and ends as "1.5 MB".
    while (value >= 1000 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    const int places = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
    QString text = QString::number(value, 'f', places);
    // Trailing zeros go only when there are decimals: "2.00" becomes "2", while a whole "100" of
    // kilobytes must keep its zeros.
    if (places > 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text + QLatin1Char(' ') + QString::fromLatin1(units[unit]);
}

// On mains power the charge is shown in plain ink however low it is. An absent percentage counts
// as 100 and so raises no colour either.
ColorPair batteryColor(const PowerInfo& power)
{
    const int percent = power.percent.value_or(100);
    if (power.onAC || percent > 20)
        return Theme::ink();
    return percent <= Tuning::lidLowBattery ? Theme::stop() : Theme::pause();
}

// An empty optional equals neither level, so an unknown memory state falls through to plain ink.
ColorPair memoryColor(std::optional<MemoryLevel> level)
{
    if (level == MemoryLevel::warning)
        return Theme::pause();
    if (level == MemoryLevel::critical)
        return Theme::stop();
    return Theme::ink();
}

ColorPair diskColor(std::optional<qint64> free)
{
    if (!free || *free >= diskFine)
        return Theme::ink();
    // Only values under 20 GB get here. The comparison is strict, so exactly 5 GB still takes the
    // pause colour.
    return *free < diskLow ? Theme::stop() : Theme::pause();
}

} // namespace

SystemInfoRows::SystemInfoRows(InfoWatch& watch, QWidget* parent)
    : QWidget(parent), m_watch(watch), m_shown(
                                           *this, [this] { m_watch.start(); }, [this] { m_watch.stop(); }),
      m_powerLine(new InfoLine(QStringLiteral("power"), L(QStringLiteral("電源")))),
      m_loadLine(new InfoLine(QStringLiteral("speed"), L(QStringLiteral("負荷")))),
      m_diskLine(new InfoLine(QStringLiteral("hard_drive"), L(QStringLiteral("ディスク")))),
      m_adapter(new InfoItem(std::nullopt, L(QStringLiteral("電源アダプタ")))),
      m_battery(new InfoItem(L(QStringLiteral("バッテリー")), QString())),
      m_state(new InfoItem(std::nullopt, QString(), Theme::sub())), m_cpu(new InfoItem(QStringLiteral("CPU"), unknown)),
      m_memory(new InfoItem(L(QStringLiteral("メモリ")), unknown)),
      m_net(new InfoItem(L(QStringLiteral("通信")), unknown)), m_disk(new InfoItem(L(QStringLiteral("空き")), unknown))
{
    m_powerLine->addItem(m_adapter);
    m_powerLine->addItem(m_battery);
    m_powerLine->addItem(m_state);
    m_loadLine->addItem(m_cpu);
    m_loadLine->addItem(m_memory);
    m_loadLine->addItem(m_net);
    m_diskLine->addItem(m_disk);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_powerLine);
    column->addWidget(m_loadLine);
    column->addWidget(m_diskLine);
    connect(&m_watch, &InfoWatch::powerChanged, this, &SystemInfoRows::refreshPower);
    connect(&m_watch, &InfoWatch::cpuChanged, this, &SystemInfoRows::refreshLoad);
    connect(&m_watch, &InfoWatch::memoryChanged, this, &SystemInfoRows::refreshLoad);
    connect(&m_watch, &InfoWatch::netChanged, this, &SystemInfoRows::refreshLoad);
    connect(&m_watch, &InfoWatch::diskFreeChanged, this, &SystemInfoRows::refreshDisk);
    // The signals only report changes from now on, so each line is first filled with what the
    // watch holds already.
    refreshPower();
    refreshLoad();
    refreshDisk();
}

SystemInfoRows::~SystemInfoRows() = default;

QString SystemInfoRows::rate(double bytesPerSecond)
{
    // Truncated toward zero; a rate that no 64-bit count can hold is shown as unknown.
    constexpr double limit = 9.2e18;
    // The limit lies just below 2^63, about 9.22e18. Converting NaN, an infinity or a larger value
    // to qint64 would be undefined, so those are turned away before the cast.
    if (!std::isfinite(bytesPerSecond) || std::fabs(bytesPerSecond) >= limit)
        return unknown;
    return bytes(static_cast<qint64>(bytesPerSecond)) + QStringLiteral("/s");
}

QString SystemInfoRows::bytes(qint64 n)
{
    // The magnitude as unsigned, so the most negative count has one too.
    const quint64 magnitude = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    const QString sign = n < 0 ? QStringLiteral("-") : QString();
    // Small counts are written exactly, with a translated unit. Larger ones go through scaled with
    // the sign put back in front, so -2000 gives "-2 KB".
    if (magnitude < 1000)
        return L(QStringLiteral("%@ バイト"), sign + QString::number(magnitude));
    return sign + scaled(magnitude);
}

// The text depends on the power source first, then on whether a time is known. On mains power the
// minutes count towards a full charge and are used only while charging; on battery they are the
// time left.
QString SystemInfoRows::state(const PowerInfo& power)
{
    if (power.onAC) {
        if (!power.charging)
            return L(QStringLiteral("電源アダプタ"));
        if (!power.minutes)
            return L(QStringLiteral("充電中"));
        // Widened to 64 bits before the multiplication; 90 minutes are passed on as 5400.
        return L(QStringLiteral("満充電まで %@"), Fmt::jp(qint64(*power.minutes) * 60));
    }
    if (!power.minutes)
        return power.calculating ? L(QStringLiteral("残りを計算中…")) : L(QStringLiteral("バッテリー駆動"));
    return L(QStringLiteral("残り %@"), Fmt::jp(qint64(*power.minutes) * 60));
}

QString SystemInfoRows::percent(std::optional<double> cpu)
{
    // The bound keeps the rounded value well inside qint64. A load of 42.5 is shown as "43%",
    // since std::round takes halves away from zero.
    if (!cpu || !std::isfinite(*cpu) || std::fabs(*cpu) >= 1e15)
        return unknown;
    return QString::number(static_cast<qint64>(std::round(*cpu))) + QStringLiteral("%");
}

void SystemInfoRows::refreshPower()
{
    const PowerInfo power = m_watch.power();
    // The presence of a percentage is what counts as having a battery; it decides which items of
    // the line are visible.
    const bool battery = power.percent.has_value();
    m_adapter->setVisible(!battery);
    m_battery->setVisible(battery);
    m_state->setVisible(battery);
    if (!battery) {
        m_powerLine->setIcon(QStringLiteral("power"));
        // Repeated on this path because the early return skips the call at the end.
        m_powerLine->updateAccessibleName();
        return;
    }
    m_powerLine->setIcon(power.charging ? QStringLiteral("battery_charging_full") : QStringLiteral("battery_full"));
    m_battery->setValue(QString::number(*power.percent) + QStringLiteral("%"), batteryColor(power));
    m_state->setValue(state(power), Theme::sub());
    m_powerLine->updateAccessibleName();
}

// One slot serves the CPU, memory and network signals, so a change in one rewrites all three
// items.
void SystemInfoRows::refreshLoad()
{
    m_cpu->setValue(percent(m_watch.cpu()), Theme::ink());
    const std::optional<MemoryLevel> memory = m_watch.memory();
    m_memory->setValue(memory ? MemoryLevels::label(*memory) : unknown, memoryColor(memory));
    const std::optional<double> net = m_watch.net();
    m_net->setValue(net ? rate(*net) : unknown, Theme::ink());
    m_loadLine->updateAccessibleName();
}

void SystemInfoRows::refreshDisk()
{
    const std::optional<qint64> free = m_watch.diskFree();
    m_disk->setValue(free ? bytes(*free) : unknown, diskColor(free));
    m_diskLine->updateAccessibleName();
}
