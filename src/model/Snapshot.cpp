#include "model/Snapshot.h"

#include <QProcessEnvironment>

#include <mutex>

namespace {

struct SnapshotEnv {
    std::once_flag once;
    Environment process;
    std::optional<Environment> override;
};

SnapshotEnv& copies()
{
    static SnapshotEnv c;
    return c;
}

} // namespace

namespace Snapshot {

const Environment& env()
{
    SnapshotEnv& c = copies();
    if (c.override)
        return *c.override;
    std::call_once(c.once, [&c] {
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& key : system.keys())
            c.process.insert(key, system.value(key));
    });
    return c.process;
}

bool isRequested()
{
    return env().contains(QStringLiteral("TAVREL_SNAPSHOT"));
}

void setEnvForTesting(std::optional<Environment> environment)
{
    copies().override = std::move(environment);
}

} // namespace Snapshot
