/*
 * Looks up the snapshot switch in an environment copy of its own, so replacing the copy in
 * TestHooks changes nothing here.
 */
#include "model/Snapshot.h"

#include "model/EnvironmentCopy.h"

namespace {

EnvironmentCopy& copy()
{
    static EnvironmentCopy c;
    return c;
}

} // namespace

namespace Snapshot {

const Environment& env()
{
    return copy().get();
}

bool isRequested()
{
    return env().contains(QStringLiteral("TAVREL_SNAPSHOT"));
}

void setEnvForTesting(std::optional<Environment> environment)
{
    copy().setForTesting(std::move(environment));
}

} // namespace Snapshot
