/*
 * Looks up single applications by walking the list that applications() gives at that moment, and
 * holds the process-wide instance. shared prefers the replacement from setShared and otherwise
 * builds the default provider on first use. A replacement must outlive its use, since only the
 * pointer is kept.
 */
#include "platform/RunningApps.h"

#include "platform/XdgRunningApps.h"

#include <atomic>

namespace {

std::atomic<RunningApps*> replacement{nullptr};

} // namespace

std::optional<RunningApp> RunningApps::byPid(qint32 pid) const
{
    for (const RunningApp& app : applications()) {
        if (app.pid == pid)
            return app;
    }
    return std::nullopt;
}

std::optional<RunningApp> RunningApps::firstWithBundleId(const QString& bundleId) const
{
    for (const RunningApp& app : applications()) {
        if (app.bundleId == bundleId)
            return app;
    }
    return std::nullopt;
}

RunningApps& RunningApps::shared()
{
    if (RunningApps* apps = replacement.load())
        return *apps;
    static XdgRunningApps systemApps;
    return systemApps;
}

void RunningApps::setShared(RunningApps* apps)
{
    replacement.store(apps);
}
