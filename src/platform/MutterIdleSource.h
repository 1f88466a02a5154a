#pragma once

#include "platform/IdleSource.h"

#include <memory>

class OrgGnomeMutterIdleMonitorInterface;
class QDBusConnection;

// A GNOME session's idle time (org.gnome.Mutter.IdleMonitor, its core monitor), which also works
// under Wayland where no X server sees the input.
class MutterIdleSource : public IdleSource {
public:
    explicit MutterIdleSource(const QDBusConnection& sessionBus);
    ~MutterIdleSource() override;

    std::optional<double> seconds() override;

private:
    std::unique_ptr<OrgGnomeMutterIdleMonitorInterface> m_monitor;
};
