#pragma once

#include "platform/PowerSource.h"
#include "platform/SysfsFile.h"

#include <QTimer>

// The power supplies as the kernel lists them under /sys/class/power_supply, for machines without
// UPower. sysfs sends no change notices, so while someone listens to changed() the supplies are
// read again every pollMs and a change is reported.
class SysfsPowerSource : public PowerSource {
    Q_OBJECT
public:
    explicit SysfsPowerSource(QString sysRoot = QString::fromLatin1(SysfsFile::sysRoot), int pollMs = 5000,
                              QObject* parent = nullptr);

    // Reads only the files: safe on any thread.
    PowerSnapshot snapshot() override;

    static PowerSnapshot read(const QString& sysRoot);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void poll();

    const QString m_root;
    QTimer m_poll;
    PowerSnapshot m_last;
};
