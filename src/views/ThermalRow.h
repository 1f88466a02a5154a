#pragma once

#include "ui/ColorPair.h"
#include "ui/ShownWatch.h"

#include <QWidget>

#include <optional>

class ClosedThermalRow;
class InfoItem;
class InfoLine;
class LidThermalLog;
class SampleRecorder;
class SparkRow;
class ThermalWatch;

// The temperatures of chip, SSD and battery, the run's small chip chart and the last lid-closed
// stretch, one below the other. The temperature watch runs while the row is on screen.
class ThermalRow : public QWidget {
    Q_OBJECT

public:
    ThermalRow(ThermalWatch& watch, SampleRecorder& samples, LidThermalLog& closedLog, QWidget* parent = nullptr);
    ~ThermalRow() override;

    // "—" when absent (or no finite number); else the whole degrees, rounded half away from zero
    // (the charts' formatter, ReadingText::temp).
    static QString temp(std::optional<double> value);
    // The colour of a chip temperature: hot in the stop colour, warm in the pause colour.
    static ColorPair chipColor(std::optional<double> chip);

    InfoLine* line() const { return m_line; }
    InfoItem* chip() const { return m_chip; }
    InfoItem* ssd() const { return m_ssd; }
    InfoItem* battery() const { return m_battery; }
    SparkRow* spark() const { return m_spark; }
    ClosedThermalRow* closed() const { return m_closed; }

private:
    void refresh();

    ThermalWatch& m_watch;
    ShownWatch m_shown;
    InfoLine* m_line;
    InfoItem* m_chip;
    InfoItem* m_ssd;
    InfoItem* m_battery;
    SparkRow* m_spark;
    ClosedThermalRow* m_closed;
};
