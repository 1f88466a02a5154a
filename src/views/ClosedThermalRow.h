#pragma once

#include <QWidget>

class InfoItem;
class LidThermalLog;
class TextLabel;

// The highest temperatures of the last stretch with the lid closed, on the value column; nothing
// until a stretch of the log has ended. Standalone, it carries the temperature label itself.
class ClosedThermalRow : public QWidget {
    Q_OBJECT

public:
    explicit ClosedThermalRow(LidThermalLog& log, bool standalone = false, QWidget* parent = nullptr);

    bool standalone() const { return m_standalone; }
    TextLabel* heading() const { return m_heading; }
    InfoItem* chip() const { return m_chip; }
    InfoItem* ssd() const { return m_ssd; }
    InfoItem* battery() const { return m_battery; }
    QWidget* label() const { return m_label; } // the standalone row's label; null otherwise

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    LidThermalLog& m_log;
    bool m_standalone;
    TextLabel* m_heading;
    InfoItem* m_chip;
    InfoItem* m_ssd;
    InfoItem* m_battery;
    QWidget* m_label = nullptr;
};
