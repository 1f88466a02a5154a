/*
 * Shows the chip, SSD and battery temperatures in one line, with the run's small chart and the
 * lid-closed row beneath it. The thermal watch runs while the row is on screen; its change signal
 * leads to refresh, which rewrites the three values. The chart and the lid-closed row get their
 * own data sources and are not touched by refresh.
 */
#include "views/ThermalRow.h"

#include "graphs/GraphWindows.h"
#include "graphs/SparkRow.h"
#include "model/L.h"
#include "model/ReadingText.h"
#include "services/SampleRecorder.h"
#include "services/ThermalLevel.h"
#include "services/ThermalWatch.h"
#include "ui/Theme.h"
#include "views/ClosedThermalRow.h"
#include "views/InfoLayout.h"

#include <QVBoxLayout>

namespace {

// The run is looked up when the graph is asked for, not when the row is built, so it is the one
// being recorded at that moment. Without a run nothing opens.
void openRunGraph(SampleRecorder& samples)
{
    const std::optional<QUuid> id = samples.runID();
    if (!id)
        return;
    GraphWindows::show(samples, *id, L(QStringLiteral("動いている回")));
}

} // namespace

// The chart's callback keeps a reference to samples, so the recorder must outlive this row.
ThermalRow::ThermalRow(ThermalWatch& watch, SampleRecorder& samples, LidThermalLog& closedLog, QWidget* parent)
    : QWidget(parent), m_watch(watch), m_shown(
                                           *this, [this] { m_watch.start(); }, [this] { m_watch.stop(); }),
      m_line(new InfoLine(QStringLiteral("device_thermostat"), L(QStringLiteral("温度")))),
      m_chip(new InfoItem(L(QStringLiteral("チップ")), temp(std::nullopt))),
      m_ssd(new InfoItem(QStringLiteral("SSD"), temp(std::nullopt))),
      m_battery(new InfoItem(L(QStringLiteral("バッテリー")), temp(std::nullopt))),
      m_spark(new SparkRow(samples, [&samples] { openRunGraph(samples); })), m_closed(new ClosedThermalRow(closedLog))
{
    m_line->addItem(m_chip);
    m_line->addItem(m_ssd);
    m_line->addItem(m_battery);
    // The parent's column spacing, so the three read as rows of that column.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_line);
    column->addWidget(m_spark);
    column->addWidget(m_closed);
    connect(&m_watch, &ThermalWatch::readingChanged, this, &ThermalRow::refresh);
    // Puts the watch's present reading in place of the placeholders the items were built with.
    refresh();
}

ThermalRow::~ThermalRow() = default;

QString ThermalRow::temp(std::optional<double> value)
{
    return ReadingText::temp(value);
}

ColorPair ThermalRow::chipColor(std::optional<double> chip)
{
    // What an absent temperature counts as is decided by forChip; a normal level leaves the switch
    // for the plain ink below.
    switch (ThermalLevels::forChip(chip)) {
    case ThermalLevel::hot:
        return Theme::stop();
    case ThermalLevel::warm:
        return Theme::pause();
    case ThermalLevel::normal:
        break;
    }
    return Theme::ink();
}

void ThermalRow::refresh()
{
    const ThermalReading reading = m_watch.reading();
    // Only the chip is coloured by its level; the other two stay in ink at any temperature.
    m_chip->setValue(temp(reading.chip), chipColor(reading.chip));
    m_ssd->setValue(temp(reading.ssd), Theme::ink());
    m_battery->setValue(temp(reading.battery), Theme::ink());
    m_line->updateAccessibleName();
}
