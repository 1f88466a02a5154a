/*
 * Passes the run's questions on to the Alerts functions through one shared object.
 */
#include "engine/RunAlerts.h"

#include "engine/Alerts.h"

namespace {

class SystemRunAlerts : public RunAlerts {
public:
    void info(const QString& title, const QString& text) override { Alerts::info(title, text); }
    bool confirmStopOther(const LockInfo& info) override { return Alerts::confirmStopOther(info); }
    bool askContinueWithoutLid(const QString& detail, const std::optional<QString>& reason) override
    {
        return Alerts::askContinueWithoutLid(detail, reason);
    }
};

} // namespace

RunAlerts& RunAlerts::system()
{
    // Created on the first call and kept until the program exits, so callers may hold on to the
    // reference.
    static SystemRunAlerts alerts;
    return alerts;
}
