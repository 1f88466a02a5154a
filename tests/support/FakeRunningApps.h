#pragma once

#include "platform/RunningApps.h"

// Running applications that the test lists, in the order it gives them.
class FakeRunningApps : public RunningApps {
public:
    QList<RunningApp> applications() const override { return apps; }

    static RunningApp app(qint32 pid, const QString& bundleId, std::optional<QString> name, bool regular = true)
    {
        return {pid, bundleId, std::move(name), QString(), regular};
    }

    QList<RunningApp> apps;
};
