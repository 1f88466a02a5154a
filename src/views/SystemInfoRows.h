#pragma once

#include "services/PowerInfo.h"
#include "ui/ShownWatch.h"

#include <QWidget>

#include <optional>

class InfoItem;
class InfoLine;
class InfoWatch;

// Power and battery, CPU, memory and network, and free disk space: three lines that follow the
// information watch, which runs while they are on screen.
class SystemInfoRows : public QWidget {
    Q_OBJECT

public:
    explicit SystemInfoRows(InfoWatch& watch, QWidget* parent = nullptr);
    ~SystemInfoRows() override;

    // Bytes per second in decimal units, followed by "/s"; "—" for no finite rate.
    static QString rate(double bytesPerSecond);
    // A byte count in decimal units (1 KB = 1000 bytes).
    static QString bytes(qint64 n);
    static QString state(const PowerInfo& power);
    // "—" for no finite load; else the whole percent.
    static QString percent(std::optional<double> cpu);

    InfoLine* powerLine() const { return m_powerLine; }
    InfoLine* loadLine() const { return m_loadLine; }
    InfoLine* diskLine() const { return m_diskLine; }
    InfoItem* adapter() const { return m_adapter; }
    InfoItem* battery() const { return m_battery; }
    InfoItem* powerState() const { return m_state; }
    InfoItem* cpu() const { return m_cpu; }
    InfoItem* memory() const { return m_memory; }
    InfoItem* net() const { return m_net; }
    InfoItem* disk() const { return m_disk; }

private:
    void refreshPower();
    void refreshLoad();
    void refreshDisk();

    InfoWatch& m_watch;
    ShownWatch m_shown;
    InfoLine* m_powerLine;
    InfoLine* m_loadLine;
    InfoLine* m_diskLine;
    InfoItem* m_adapter;
    InfoItem* m_battery;
    InfoItem* m_state;
    InfoItem* m_cpu;
    InfoItem* m_memory;
    InfoItem* m_net;
    InfoItem* m_disk;
};
