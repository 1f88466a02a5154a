#pragma once

#include "platform/IdleSource.h"

#include <memory>

class OrgFreedesktopScreenSaverInterface;
class QDBusConnection;

// The session's idle time from its screen saver service (GetSessionIdleTime, in whole seconds).
class ScreenSaverIdleSource : public IdleSource {
public:
    explicit ScreenSaverIdleSource(const QDBusConnection& sessionBus);
    ~ScreenSaverIdleSource() override;

    std::optional<double> seconds() override;

private:
    std::unique_ptr<OrgFreedesktopScreenSaverInterface> m_screenSaver;
};
